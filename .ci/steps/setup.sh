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

ci_step docs "" "README's required install line is the base group, and every link of the documents and pages resolves"
step_docs() {
    local first base file link target anchor broken=0
    # The first line of README's blocks that installs: the base group, in its
    # order, as a reader who is not root types it.
    first=$(awk '/^```/ { code = !code; next } code && /apt/ { print; exit }' README.md)
    base=$(packages_in base | paste -sd ' ')
    [ "$first" = "sudo apt-get install $base" ] ||
        { echo "README's first install line is '$first', not 'sudo apt-get install $base'"; exit 1; }
    echo "README's required line: $first"
    # Each link names a file of the repository that is there, by a path
    # relative to the document, and each #anchor a heading of it (GitHub's
    # anchors: lower case, spaces as hyphens, no punctuation): inline links,
    # the targets of reference links, and HTML's href and src, outside code;
    # in the three documents and in each program's page.
    for file in README.md BUILDING.md HACKING.md ./*/README.md; do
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
            if [ -n "$target" ]; then
                target=$(dirname "$file")/$target
            else
                target=$file
            fi
            if [ ! -e "$target" ]; then
                echo "$file links to $link: no such file"
                broken=1
            elif [ -n "$anchor" ] && ! sed -n 's/^#\+ //p' "$target" |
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
            }' "$file")
        # A reference link names a definition that the document gives.
        while IFS= read -r link; do
            grep -qiF -- "[$link]:" "$file" || { echo "$file links to [$link], which it does not define"; broken=1; }
        done < <(awk '/^```/ { code = !code; next } !code { gsub(/`[^`]*`/, ""); line = $0
            while (match(line, /\]\[[^]]+\]/)) { print substr(line, RSTART + 2, RLENGTH - 3); line = substr(line, RSTART + RLENGTH) } }' "$file")
    done
    [ $broken = 0 ] || exit 1
    echo "every link of the documents resolves"
    # The packages step's is the one command under .ci/ that installs packages.
    local installs
    installs=$(grep -nE '^[[:space:]]*([A-Z_]+=[^ ]* )*(sudo )?apt(-get)? +install' .ci/run .ci/*.sh .ci/steps/*.sh || true)
    if [ "$(wc -l <<<"$installs")" != 1 ] || [[ $installs != .ci/steps/setup.sh:* ]]; then
        echo "a command that installs packages, other than the packages step's:"
        echo "$installs"
        exit 1
    fi
}

# git_takes and patch_takes <clone> <patch> <where>: git apply --check, and
# patch -p1 --dry-run, take the patch in the clone, each saying no more than
# the file it checks: an offset or a fuzz is a hunk that does not stand where
# its header says.
git_takes() {
    local said file
    file=$(sed -n '1s|^--- a/||p' "$2")
    if ! said=$(git -C "$1" apply --check -v "$2" 2>&1) || [ "$said" != "Checking patch $file..." ]; then
        printf '%s: git apply --check does not take it as it stands:\n%s\n' "$3" "$said"
        return 1
    fi
}
patch_takes() {
    local said file
    file=$(sed -n '1s|^--- a/||p' "$2")
    if ! said=$(cd "$1" && patch -p1 --dry-run -F0 -f <"$2" 2>&1) || [ "$said" != "checking file $file" ]; then
        printf '%s: patch -p1 --dry-run does not take it as it stands:\n%s\n' "$3" "$said"
        return 1
    fi
}

ci_step diffs "diffs" "every diff of the programs' pages: git apply --check and patch -p1 --dry-run take it as it stands, in a fresh clone"
step_diffs() {
    local dir=$PWD/build/diffs clone n needs where count shown plant tool after
    rm -rf "$dir"
    mkdir -p "$dir"
    python3 tests/claims/claims.py diffs "$dir/patches"
    count=$(wc -l <"$dir/patches/list.txt")
    number "diffs written" "$count"
    # Every diff block of the pages, and not only those that the reader found.
    shown=$(cat ./*/README.md | grep -c '^```diff$' || true)
    if [ "$count" = 0 ] || [ "$count" != "$shown" ]; then
        echo "the reader wrote $count diffs, and the pages show $shown"
        exit 1
    fi
    # A fresh clone, with the repository as it now stands committed in it.
    clone=$dir/clone
    git clone -q . "$clone"
    git diff HEAD --binary | git -C "$clone" apply --allow-empty
    git -C "$clone" add -A
    git -C "$clone" -c user.name=ci -c user.email=ci@localhost commit -q --allow-empty -m "as it stands"
    # Plants: a hunk a line away from where its header says, and a line of
    # context that the file does not have; each tool must refuse both.
    awk 'NR == 3 { split($2, old, ","); split($3, new, ",")
                   $2 = "-" (substr(old[1], 2) + 1) (old[2] != "" ? "," old[2] : "")
                   $3 = "+" (substr(new[1], 2) + 1) (new[2] != "" ? "," new[2] : "") } { print }' \
        "$dir/patches/1.patch" >"$dir/offset.patch"
    awk 'NR == 4 { $0 = " a line that the file does not have" } { print }' "$dir/patches/1.patch" >"$dir/stale.patch"
    local -A refusal=([offset.git]="Hunk #1 succeeded at" [offset.patch]="Hunk #1 succeeded at"
        [stale.git]="error: patch failed:" [stale.patch]="Hunk #1 FAILED at")
    for plant in offset stale; do
        for tool in git patch; do
            if "${tool}_takes" "$clone" "$dir/$plant.patch" "the planted $plant patch" >"$dir/$plant.$tool.log" ||
                ! grep -qF -- "${refusal[$plant.$tool]}" "$dir/$plant.$tool.log"; then
                cat "$dir/$plant.$tool.log"
                echo "$tool took the $plant patch, or refused it without saying ${refusal[$plant.$tool]}: a check that cannot fail"
                exit 1
            fi
            echo "refused by $tool, as it must be: the $plant patch"
        done
    done
    while read -r n needs where; do
        git -C "$clone" reset -q --hard
        git -C "$clone" clean -qfd
        after=""
        if [ "$needs" != - ]; then
            git -C "$clone" apply "$dir/patches/$needs.patch"
            after=", after its form's"
        fi
        git_takes "$clone" "$dir/patches/$n.patch" "$where"
        patch_takes "$clone" "$dir/patches/$n.patch" "$where"
        echo "$where: taken by git apply and patch$after"
    done <"$dir/patches/list.txt"
    echo "all $count diffs of the pages are taken as they stand"
}
