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

# doc_links <dir>: every link of the documents and of the programs' pages,
# read from <dir> where it holds them, names a file that git tracks, or a
# directory that holds one, by a path relative to the document, and each
# #anchor a heading of it (GitHub's anchors: lower case, spaces as hyphens,
# no punctuation): inline links, the targets of reference links, and HTML's
# href and src, outside code. A file of the working tree that git does not
# track, a build's say, is no file of a clone. Prints each broken one, and
# fails where there is one.
doc_links() {
    local dir=$1 file text link target anchor heads broken=0
    for file in README.md BUILDING.md HACKING.md ./*/README.md; do
        text=$dir/$file
        [ -f "$text" ] || text=$file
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
            }' "$text")
        # A reference link names a definition that the document gives.
        while IFS= read -r link; do
            grep -qiF -- "[$link]:" "$text" || { echo "$file links to [$link], which it does not define"; broken=1; }
        done < <(awk '/^```/ { code = !code; next } !code { gsub(/`[^`]*`/, ""); line = $0
            while (match(line, /\]\[[^]]+\]/)) { print substr(line, RSTART + 2, RLENGTH - 3); line = substr(line, RSTART + RLENGTH) } }' "$text")
    done
    [ $broken = 0 ]
}

# link_plant <name> <file> <link> <what the failure must say>: the documents
# and pages, with a link to <link> added to <file>, must fail the links' check.
link_plant() {
    local copy=build/link-plants/$1
    rm -rf "$copy"
    mkdir -p "$copy/$(dirname "$2")"
    cp "$2" "$copy/$2"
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
    echo "every link of the documents and pages resolves to a file that git tracks"
    # A file that is there but not tracked, such as one of a build, must fail
    # as one that is not there does.
    mkdir -p build/link-plants
    echo "not tracked" >build/link-plants/there.txt
    link_plant a-link-into-the-build HACKING.md build/link-plants/there.txt "no file that git tracks"
    link_plant a-link-to-nothing README.md no-such-file.md "no file that git tracks"
    link_plant a-page-link-into-the-build array_max/README.md ../build/link-plants/there.txt "no file that git tracks"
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
