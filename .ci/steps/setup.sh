# shellcheck shell=bash
# Steps that set the machine up and check the documents against it.

# packages_in [<group>]: the names in .ci/packages.txt, of one group or all.
packages_in() {
    sed -e 's/#.*//' .ci/packages.txt | awk -v group="${1:-}" 'NF && (group == "" || $1 == group) { print $2 }'
}

# lacking <group>...: the packages of those groups that the machine lacks, one
# a line. A group that .ci/packages.txt does not have fails, rather than
# install nothing.
lacking() {
    local listed group name probe status
    local -A known=() installed=()
    listed=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n')
    while read -r status name; do
        if [ "$status" = ii ]; then installed[$name]=1; fi
    done <<<"$listed"
    while read -r group name probe; do
        known[$group]=1
        [[ " $* " == *" $group "* ]] || continue
        if [[ $probe == command:* ]]; then
            command -v "${probe#command:}" >/dev/null || echo "$name"
        elif [ -z "${installed[$name]+set}" ]; then
            echo "$name"
        fi
    done < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' .ci/packages.txt)
    for group in "$@"; do
        [ -n "${known[$group]+set}" ] || { echo "no package group '$group' in .ci/packages.txt" >&2; exit 1; }
    done
}

# install_missing <group>...: installs what the machine lacks of those groups.
install_missing() {
    [ $# -gt 0 ] || return 0
    local found missing
    found=$(lacking "$@")
    [ -n "$found" ] || return 0
    mapfile -t missing <<<"$found"
    say "installing what this machine lacks of $*: ${missing[*]}"
    [ "$(id -u)" = 0 ] || { echo "that needs root"; exit 1; }
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
    found=$(lacking "$@")
    [ -z "$found" ] || { echo "still missing after the install: $found"; exit 1; }
}

ci_step packages "" "install what this machine lacks of .ci/packages.txt"
step_packages() {
    local groups
    mapfile -t groups < <(sed -e 's/#.*//' .ci/packages.txt | awk 'NF && !seen[$1]++ { print $1 }')
    install_missing "${groups[@]}"
    echo "all $(packages_in | wc -l) packages are installed"
    # What clang needs beside itself, asked of clang, so of whichever LLVM the
    # release has: libc++, the sanitizers' runtime, and the symbolizer without
    # which LeakSanitizer names no function or file, and its suppressions,
    # which match those, match nothing.
    printf '#include <iostream>\nint main() { std::cout << 1; }\n' | clang++ -stdlib=libc++ -x c++ - -o /dev/null ||
        { echo "clang++ cannot build with libc++"; exit 1; }
    echo 'int main() {}' | clang++ -fsanitize=address,undefined -x c++ - -o /dev/null ||
        { echo "clang++ cannot build with the sanitizers"; exit 1; }
    command -v llvm-symbolizer >/dev/null || { echo "no llvm-symbolizer"; exit 1; }
    echo "clang++ builds with libc++ and with the sanitizers, and llvm-symbolizer is there"
}

ci_step docs "" "every package a document installs is in .ci/packages.txt, and README's required line is its base group"
step_docs() {
    local listed file line words word first="" base
    listed=" $(packages_in | tr '\n' ' ') "
    for file in *.md; do
        while IFS= read -r line; do
            read -ra words <<<"$(sed -e 's/.*apt-get install//' -e 's/`.*//' <<<"$line")"
            for word in "${words[@]}"; do
                [[ $word == -* ]] && continue
                [[ $listed == *" $word "* ]] || { echo "$file installs $word, which .ci/packages.txt lacks: $line"; exit 1; }
            done
            if [ "$file" = README.md ] && [ -z "$first" ]; then
                first="${words[*]}"
            fi
        done < <(grep 'apt-get install' "$file")
    done
    base=$(packages_in base | paste -sd ' ')
    [ -n "$first" ] || { echo "README.md has no install line"; exit 1; }
    [ "$first" = "$base" ] || { echo "README's required line installs '$first'; the base group is '$base'"; exit 1; }
    echo "README's required line: $first"
    # Commands a reader copies work where the reader stands: ctest from the
    # root finds tests only through a preset or a test directory, and wine's
    # own messages would mix into a program's standard error.
    local bad
    bad=$(grep -Hn -E '(^|[`$ ])ctest( |$)' -- *.md | grep -v -e '--preset' -e '--test-dir' || true)
    [ -z "$bad" ] || { echo "a ctest command with neither --preset nor --test-dir:"; echo "$bad"; exit 1; }
    bad=$(grep -Hn -E 'wine64? ' -- *.md | grep -E '\.exe' | grep -v 'WINEDEBUG=-all' || true)
    [ -z "$bad" ] || { echo "a wine command without WINEDEBUG=-all:"; echo "$bad"; exit 1; }
    local installs
    installs=$(grep -l 'apt-get install' .ci/run .ci/*.sh .ci/steps/*.sh | tr '\n' ' ')
    [ "$installs" = ".ci/steps/setup.sh " ] || { echo "apt-get install outside .ci/steps/setup.sh: $installs"; exit 1; }
}
