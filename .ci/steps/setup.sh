# shellcheck shell=bash
# Steps that set the machine up and check the documents against it.

# packages_in [<group>]: the names in .ci/packages.txt, of one group or all.
packages_in() {
    sed -e 's/#.*//' .ci/packages.txt | awk -v group="${1:-}" 'NF && (group == "" || $1 == group) { print $2 }'
}

# package_pairs: each package of .ci/packages.txt as <group>:<name>, one a line.
package_pairs() {
    sed -e 's/#.*//' .ci/packages.txt | awk 'NF { print $1 ":" $2 }'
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

# doc_links <dir>: every link of the documents in <dir> names a file that git
# tracks, or a directory that holds one, by a path relative to the document,
# and each #anchor a heading of it (GitHub's anchors: lower case, spaces as
# hyphens, no punctuation): inline links, the targets of reference links,
# and HTML's href and src, outside code. A file of the working tree that git
# does not track, a build's say, is no file of a clone. Prints each broken
# one, and fails where there is one.
doc_links() {
    local dir=$1 file link target anchor heads broken=0
    for file in README.md BUILDING.md HACKING.md; do
        while IFS= read -r link; do
            case $link in
            http://* | https://*) continue ;;
            /*)
                echo "$file links to $link: an absolute path, which only this machine has"
                broken=1
                continue
                ;;
            esac
            target=${link%%#*}
            anchor=""
            [[ $link == *#* ]] && anchor=${link#*#}
            [ -n "$target" ] || target=$file
            if [ -z "$(git ls-files -- "$target")" ]; then
                echo "$file links to $link: no file that git tracks"
                broken=1
                continue
            fi
            heads=$target
            [ ! -f "$dir/$target" ] || heads=$dir/$target
            if [ -n "$anchor" ] && ! sed -n 's/^#\+ //p' "$heads" |
                tr '[:upper:]' '[:lower:]' | sed -e 's/[^a-z0-9 _-]//g' -e 's/ /-/g' | grep -qx -- "$anchor"; then
                echo "$file links to $link: $target has no heading $anchor"
                broken=1
            fi
        done < <(awk '
            /^```/ { code = !code; next }
            code { next }
            {
                gsub(/`[^`]*`/, "")
                line = $0
                if (match(line, /^\[[^]]*\]: */)) { print substr(line, RLENGTH + 1); next }
                while (match(line, /\]\([^)]*\)/)) { print substr(line, RSTART + 2, RLENGTH - 3); line = substr(line, RSTART + RLENGTH) }
                line = $0
                while (match(line, /(href|src)="[^"]*"/)) { t = substr(line, RSTART, RLENGTH); sub(/^[a-z]*="/, "", t); sub(/"$/, "", t); print t; line = substr(line, RSTART + RLENGTH) }
            }' "$dir/$file")
        # A reference link names a definition that the document gives.
        while IFS= read -r link; do
            grep -qiF -- "[$link]:" "$dir/$file" || { echo "$file links to [$link], which it does not define"; broken=1; }
        done < <(awk '/^```/ { code = !code; next } !code { gsub(/`[^`]*`/, ""); line = $0
            while (match(line, /\]\[[^]]+\]/)) { print substr(line, RSTART + 2, RLENGTH - 3); line = substr(line, RSTART + RLENGTH) } }' "$dir/$file")
    done
    [ $broken = 0 ]
}

# link_plant <name> <file> <link> <what the failure must say>: the documents,
# with a link to <link> added to <file>, must fail the links' check.
link_plant() {
    local copy=build/link-plants/$1
    rm -rf "$copy"
    mkdir -p "$copy"
    cp README.md BUILDING.md HACKING.md "$copy/"
    printf '\nSee [this](%s).\n' "$3" >>"$copy/$2"
    if doc_links "$copy" >"$copy.log" 2>&1 || ! grep -qF -- "$4" "$copy.log"; then
        cat "$copy.log"
        echo "$1: the links' check passed a link to $3, or failed without saying: $4"
        exit 1
    fi
    echo "caught: $1"
}

step_docs() {
    local first base
    # The first line of README's blocks that installs: the base group, in its
    # order, as a reader who is not root types it.
    first=$(awk '/^```/ { code = !code; next } code && /apt/ { print; exit }' README.md)
    base=$(packages_in base | paste -sd ' ')
    [ "$first" = "sudo apt-get install $base" ] ||
        { echo "README's first install line is '$first', not 'sudo apt-get install $base'"; exit 1; }
    echo "README's required line: $first"
    doc_links .
    echo "every link of the documents resolves to a file that git tracks"
    # A file that is there but not tracked, such as one of a build, must fail
    # as one that is not there does.
    mkdir -p build/link-plants
    echo "not tracked" >build/link-plants/there.txt
    link_plant a-link-into-the-build HACKING.md build/link-plants/there.txt "no file that git tracks"
    link_plant a-link-to-nothing README.md no-such-file.md "no file that git tracks"
    link_plant a-heading-that-is-not-there BUILDING.md 'HACKING.md#no-such-heading' "HACKING.md has no heading"
    link_plant a-path-of-this-machine README.md /etc/hostname "an absolute path, which only this machine has"
    # The packages step's is the one command under .ci/ that installs packages.
    local installs
    installs=$(grep -nE '^[[:space:]]*([A-Z_]+=[^ ]* )*(sudo )?apt(-get)? +install' .ci/run .ci/*.sh .ci/steps/*.sh || true)
    if [ "$(wc -l <<<"$installs")" != 1 ] || [[ $installs != .ci/steps/setup.sh:* ]]; then
        echo "a command that installs packages, other than the packages step's:"
        echo "$installs"
        exit 1
    fi
}
