# shellcheck shell=bash
# The documents run as written: every fenced sh block of README.md,
# BUILDING.md and HACKING.md runs here as a reader would run it, in a clone,
# and what a block shows it prints is compared.
#
# A fence is ``` at the start of its line, and its info string may say,
# after the language, in words key=value:
#   id=<name>          other blocks may need this one
#   needs=<name>       runs after that block, in its clone and in the
#                      directory that it ended in; else a block runs alone,
#                      in a fresh clone of its own
#   platform=<name>    macos or windows: run by the hosted workflows there
#                      (the workflows step checks that a job does)
#   here=no            for CI itself (bash .ci/run), which would run CI in
#                      CI, and the mutation test (tests/output/mutate.sh),
#                      which needs root and most of an hour
# A block ```output right after a block is what that block prints, both
# streams as a terminal shows them, in the programs' transcript notation:
# lines as they appear, (no-eol) after a last line that no newline ends,
# [N] for a status other than 0. A block that shows none must end with 0.
#
# A block runs as a reader who is not root runs it: as the user nobody (when
# CI is root), in an empty environment but for HOME, PATH, LC_ALL=C and
# WARNINGS_AS_ERRORS=ON (every CI build stops on a warning), with sudo
# dropped, and stops at the first command that fails (errexit and pipefail).
# A line that installs, sudo apt-get install or sudo apt install and the
# packages, is compared with .ci/packages.txt and never run. Each <word> is
# a path of its own, which does not yet exist, the same for every block of
# the clone. ctest fails where it selects no test. Each block is read as sh
# by shellcheck, which must find nothing; a line goes on with no backslash,
# and starts no job in the background.

docs_files=(README.md BUILDING.md HACKING.md)

# docs_split <dir> <file>...: each fenced block of the files as <dir>/<n>,
# its lines, and <dir>/<n>.info, "<file> <line> <next> <info string>",
# where <next> is 1 when the block opens on the line after the one before
# it closes.
docs_split() {
    local dir=$1
    shift
    mkdir -p "$dir"
    awk -v dir="$dir" '
        function fail(text) { print FILENAME ":" FNR ": " text > "/dev/stderr"; failed = 1; exit 1 }
        FNR == 1 && open { print "a block opened at " where " is not closed" > "/dev/stderr"; failed = 1; exit 1 }
        FNR == 1 { closed = -1 }
        !open && (/^ +```/ || /^ *~~~/) { fail("a fence is ``` at the start of its line") }
        !open && /^```/ {
            n++; open = 1; where = FILENAME ":" FNR
            print FILENAME, FNR, (closed == FNR - 1 ? 1 : 0), substr($0, 4) > (dir "/" n ".info")
            close(dir "/" n ".info")
            printf "" > (dir "/" n); next
        }
        open && $0 == "```" { open = 0; closed = FNR; close(dir "/" n); next }
        open && /^ *```/ { fail("a fence is ``` at the start of its line") }
        open { print > (dir "/" n) }
        END { if (!failed && open) { print "a block opened at " where " is not closed" > "/dev/stderr"; exit 1 } }
    ' "$@"
}

# docs_install <line> <where>: whether the line installs: 0 where it is
# installs alone, sudo apt-get install (or sudo apt install) and packages
# that .ci/packages.txt lists, joined by &&; 1 where it names no package
# tool; 2, saying why on standard error, where it names one in any other way.
docs_install() {
    local line=$1 where=$2 part word listed
    [[ $line =~ (^|[^a-z0-9_.-])(apt-get|apt|aptitude|dpkg)([^a-z0-9_.-]|$) ]] || return 1
    listed=" $(packages_in | tr '\n' ' ') "
    local -a parts=()
    mapfile -t parts <<<"${line// && /$'\n'}"
    for part in "${parts[@]}"; do
        if [[ ! $part =~ ^sudo\ apt(-get)?\ install(\ [a-z0-9][a-z0-9.+-]*)+$ ]]; then
            echo "$where: a line that installs is sudo apt-get install and packages, alone or joined by &&: $line" >&2
            return 2
        fi
        for word in ${part#sudo apt* install }; do
            [[ $listed == *" $word "* ]] ||
                { echo "$where installs $word, which .ci/packages.txt lacks: $line" >&2; return 2; }
        done
    done
}

# docs_script <block> <where> <tmp> <start> <cwd file>: the block as the
# script that runs it, on standard output; it starts in <start>, and writes
# the directory it ends in to <cwd file>. Fails, saying why on standard
# error, where a line cannot run as written. Prints nothing for a block that
# only installs.
docs_script() {
    local block=$1 where=$2 tmp=$3 start=$4 cwd=$5 line bare n status lines=() commands=()
    mapfile -t lines <"$block"
    for line in "${lines[@]}"; do
        [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
        status=0
        docs_install "$line" "$where" || status=$?
        [ $status = 0 ] && continue
        [ $status = 1 ] || return 1
        [[ $line != *\\ ]] || { echo "$where: a line goes on with a backslash: $line" >&2; return 1; }
        bare=$(sed -e 's/&&//g' -e 's/[0-9]*>&[0-9-]*//g' -e 's/&>//g' <<<"$line")
        [[ $bare != *"&"* ]] || { echo "$where: a line starts a job in the background: $line" >&2; return 1; }
        line=${line#sudo }
        while [[ $line =~ \<([a-z][a-z-]*)\> ]]; do
            n=${BASH_REMATCH[1]}
            line=${line//"<$n>"/"$tmp/$n"}
        done
        commands+=("$line")
    done
    [ ${#commands[@]} -gt 0 ] || return 0
    printf 'set -eo pipefail\nexec </dev/null\ncd %q\n' "$start"
    # shellcheck disable=SC2016 # the script's own expansion
    printf 'trap %q EXIT\n' "pwd >$(printf %q "$cwd")"
    printf '%s\n' "${commands[@]}"
}

# docs_expected <output block> <text file>: the block's text, as bytes, in
# <text file>; prints the status it shows.
docs_expected() {
    local block=$1 text=$2 line status=0 lines=() i
    mapfile -t lines <"$block"
    if [ ${#lines[@]} -gt 0 ] && [[ ${lines[-1]} =~ ^\[([1-9][0-9]*)\]$ ]]; then
        status=${BASH_REMATCH[1]}
        unset 'lines[-1]'
    fi
    : >"$text"
    for i in "${!lines[@]}"; do
        line=${lines[$i]}
        if [[ $line == *" (no-eol)" ]]; then
            [ "$i" = $((${#lines[@]} - 1)) ] || { echo "(no-eol) ends only the last line: $line" >&2; return 1; }
            printf '%s' "${line% (no-eol)}" >>"$text"
        else
            printf '%s\n' "$line" >>"$text"
        fi
    done
    echo "$status"
}

# docs_test <dir> <root> [<baseline>]: runs the blocks of the three
# documents in <root>, each in a clone of this repository as it now stands
# with the documents of <root> in it, or fails. Given a baseline directory
# of documents, it runs only the blocks that differ from the baseline's, and
# those they need. Sets docs_ran, docs_compared, docs_installed (blocks that
# only install) and docs_marked.
docs_test() {
    local dir=$1 root=$2 baseline=${3:-} n m file at next info lang words word count key
    rm -rf "$dir"
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    docs_split "$dir/blocks" "${docs_files[@]/#/$root/}" || return 1
    count=$(find "$dir/blocks" -name '*.info' | wc -l)
    number "blocks in the documents" "$count"
    local -A needs_of=() index_of=() clone_of=() last_of=() wanted=() old=()
    local -a where=() lang_of=() kind=()
    # First what each block is, and which clone it runs in.
    for ((n = 1; n <= count; n++)); do
        read -r file at next info <"$dir/blocks/$n.info"
        file=${file#"$root"/}
        where[n]=$file:$at
        lang=${info%% *}
        words=""
        [[ $info == *" "* ]] && words=${info#* }
        kind[n]=run
        for word in $words; do
            case $word in
            id=*) index_of[${word#id=}]=$n ;;
            needs=*) needs_of[$n]=${word#needs=} ;;
            platform=macos | platform=windows) kind[n]=marked ;;
            here=no)
                kind[n]=marked
                if grep -qvE '^(bash \.ci/run|([A-Z_]+=("[^"]*"|[^ ]*) )*bash tests/output/mutate\.sh)( |$)' "$dir/blocks/$n"; then
                    echo "${where[n]}: here=no marks CI itself and the mutation test, and the block runs more"
                    return 1
                fi
                ;;
            *)
                echo "${where[n]}: a block's info string holds $word, which is none of id=, needs=, \
platform=macos, platform=windows or here=no"
                return 1
                ;;
            esac
        done
        lang_of[n]=$lang
        case $lang in
        output)
            m=$((n - 1))
            if [ "$next" != 1 ] || [ "${lang_of[m]}" != sh ] || [ "${kind[m]}" != run ]; then
                echo "${where[n]}: an output block follows no block that runs here"
                return 1
            fi
            kind[n]=output
            ;;
        "")
            [ -z "$words" ] || { echo "${where[n]}: a block with no language is marked: $info"; return 1; }
            kind[n]=text
            ;;
        bat)
            [ "$words" = platform=windows ] || { echo "${where[n]}: a bat block is marked platform=windows"; return 1; }
            ;;
        sh) ;;
        *)
            echo "${where[n]}: a block of $lang, which is none of sh, bat, output and none"
            return 1
            ;;
        esac
        if [ "${kind[n]}" = run ] && [ -n "${needs_of[$n]+set}" ]; then
            m=${index_of[${needs_of[$n]}]:-}
            if [ -z "$m" ] || [ "$m" -ge "$n" ]; then
                echo "${where[n]}: the block needs ${needs_of[$n]}, which no block before it is (id=${needs_of[$n]})"
                return 1
            fi
            clone_of[$n]=${clone_of[$m]}
        else
            clone_of[$n]=$n
        fi
        last_of[${clone_of[$n]}]=$n
    done
    # With a baseline, only what differs from it, and what that needs.
    if [ -n "$baseline" ]; then
        docs_split "$dir/baseline" "${docs_files[@]/#/$baseline/}" || return 1
        for key in "$dir"/baseline/*.info; do
            old["$(cut -d' ' -f4- "$key")|$(cat "${key%.info}")"]=1
        done
        for ((n = count; n >= 1; n--)); do
            key="$(cut -d' ' -f4- "$dir/blocks/$n.info")|$(cat "$dir/blocks/$n")"
            if [ -z "${old[$key]+set}" ] || [ -n "${wanted[$n]+set}" ]; then
                wanted[$n]=1
                [ "${kind[n]}" != output ] || wanted[$((n - 1))]=1
                [ -z "${needs_of[$n]+set}" ] || wanted[${index_of[${needs_of[$n]}]}]=1
            fi
        done
    fi

    docs_ran=0 docs_compared=0 docs_installed=0 docs_marked=()
    local clone script status expected lines clones user=""
    # The clones, where the user nobody may go; the blocks run as that user
    # where CI is root.
    clones=$(mktemp -d)
    chmod 755 "$clones"
    [ "$(id -u)" != 0 ] || user=nobody:nogroup
    for ((n = 1; n <= count; n++)); do
        if [ "${kind[n]}" = marked ]; then
            docs_marked+=("${where[n]}")
            continue
        fi
        [ "${kind[n]}" = run ] || continue
        [ -z "$baseline" ] || [ -n "${wanted[$n]+set}" ] || continue
        clone=$clones/clone-${clone_of[$n]}
        if [ "${clone_of[$n]}" = "$n" ]; then
            git clone -q . "$clone"
            # The repository as it now stands, committed or not, and the documents of the root.
            git diff HEAD --binary | git -C "$clone" apply --allow-empty
            cp "${docs_files[@]/#/$root/}" "$clone/"
            mkdir -p "$clone.tmp/home"
            echo "$clone" >"$clone.tmp/cwd"
            [ -z "$user" ] || chown -R "$user" "$clone" "$clone.tmp"
        fi
        script=$dir/$n.sh
        docs_script "$dir/blocks/$n" "${where[n]}" "$clone.tmp" "$(cat "$clone.tmp/cwd")" "$clone.tmp/cwd" \
            >"$script" || return 1
        say "${where[n]}"
        if [ ! -s "$script" ]; then
            [ "${kind[n + 1]:-}" != output ] ||
                { echo "${where[n]}: a block that runs nothing shows an output"; return 1; }
            echo "  only installs, of packages that .ci/packages.txt lists"
            docs_installed=$((docs_installed + 1))
        else
            docs_shellcheck "$dir/blocks/$n" "${where[n]}" || return 1
            awk 'NR > 5 { print "  $ " $0 }' "$script"
            status=0
            docs_run "$clone.tmp" "$script" "$clone" >"$dir/$n.out" 2>&1 || status=$?
            docs_ran=$((docs_ran + 1))
            if [ "${kind[n + 1]:-}" = output ]; then
                expected=$(docs_expected "$dir/blocks/$((n + 1))" "$dir/$n.expected") || return 1
                if [ "$status" != "$expected" ] || ! cmp -s "$dir/$n.expected" "$dir/$n.out"; then
                    echo "${where[n]}: the block ended with status $status (its output block shows $expected), \
and printed what its output block does not show:"
                    diff "$dir/$n.expected" "$dir/$n.out" || true
                    return 1
                fi
                docs_compared=$((docs_compared + 1))
                echo "  printed and ended as its output block shows"
            elif [ "$status" != 0 ]; then
                cat "$dir/$n.out"
                echo "${where[n]}: the block ended with status $status"
                return 1
            else
                lines=$(wc -l <"$dir/$n.out")
                echo "  ended with 0 ($lines lines of output, not compared)"
            fi
        fi
        # A clone goes once the last block that runs in it has run.
        if [ "${last_of[${clone_of[$n]}]}" = "$n" ]; then
            rm -rf "$clone" "$clone.tmp"
        fi
    done
    rm -rf "$clones"
}

# docs_shellcheck <block> <where>: the block passes shellcheck as sh, each
# placeholder a path. A cd needs no || exit (SC2164): a block stops at the
# first command that fails, as a reader does.
docs_shellcheck() {
    if ! sed 's/<\([a-z][a-z-]*\)>/\/tmp\/\1/g' "$1" | shellcheck --norc -s sh -e SC2164 - >"$1.shellcheck"; then
        sed "s|^In - |In $2: |" "$1.shellcheck"
        echo "$2: shellcheck, as sh, does not pass the block"
        return 1
    fi
}

# docs_cache: sets docs_ccache, the cache that the blocks' builds share with
# the rest of CI, where CI has one (lib.sh): that one where the blocks' user
# may write all of it, else a copy of it that it may.
docs_ccache=""
docs_cache() {
    [ -n "${CCACHE_DIR:-}" ] && [ -n "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] || return 0
    mkdir -p "$CCACHE_DIR"
    docs_ccache=$CCACHE_DIR
    [ "$(id -u)" = 0 ] || return 0
    if ! setpriv --reuid=nobody --regid=nogroup --clear-groups test -w "$CCACHE_DIR" ||
        [ -n "$(find "$CCACHE_DIR" ! -perm -0002 -print -quit)" ]; then
        docs_ccache=$(mktemp -d)/ccache
        cp -a "$CCACHE_DIR" "$docs_ccache"
        chmod -R a+rwX "$(dirname "$docs_ccache")"
    fi
    echo "the blocks compile through ccache, in $docs_ccache"
}

# docs_run <tmp> <script> <clone>: runs the script as a reader does, as the
# user nobody where CI is root, in an environment of its own, but for CI's
# ccache and its count of tests side by side; ctest through a wrapper on the
# path that fails where it selects no test, as CTEST_NO_TESTS_ACTION=error
# does from CMake 3.26 on.
docs_run() {
    local tmp=$1 script=$2 clone=$3 ctest
    ctest=$(command -v ctest)
    mkdir -p "$tmp/bin"
    printf '#!/bin/sh\nexec %q --no-tests=error "$@"\n' "$ctest" >"$tmp/bin/ctest"
    chmod 755 "$tmp/bin/ctest"
    # A copy beside the clone: the checkout itself may sit where nobody may
    # not go, such as a directory made by mktemp -d.
    cp "$script" "$tmp/block.sh"
    local -a as=()
    [ -z "$user" ] || as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    local -a cache=()
    [ -z "$docs_ccache" ] || cache=(CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
        CCACHE_DIR="$docs_ccache" CCACHE_BASEDIR="$clone" CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 CCACHE_UMASK=000)
    "${as[@]}" env -i HOME="$tmp/home" PATH="$tmp/bin:/usr/local/bin:/usr/bin:/bin" LC_ALL=C \
        WARNINGS_AS_ERRORS=ON CTEST_PARALLEL_LEVEL="$CTEST_PARALLEL_LEVEL" "${cache[@]}" bash "$tmp/block.sh"
}

# docs_plant <name> <file> <find> <put> <what the failure must say>: the
# documents, with <put> in place of the one <find> in <file>, must fail,
# saying so.
docs_plant() {
    local name=$1 file=$2 find=$3 put=$4 caught=$5 copy=build/docs-plants/$1 status=0 text
    rm -rf "$copy"
    mkdir -p "$copy/documents"
    cp "${docs_files[@]}" "$copy/documents/"
    text=$(cat "$file"; printf x)
    text=${text%x}
    [[ $text == *"$find"* ]] || { echo "$name: the text to plant the fault at is not in $file: $find"; exit 1; }
    printf '%s' "${text/"$find"/"$put"}" >"$copy/documents/$file"
    (docs_test "$copy/run" "$copy/documents" .) >"$copy.log" 2>&1 || status=$?
    if [ $status = 0 ] || ! grep -qF -- "$caught" "$copy.log"; then
        cat "$copy.log"
        echo "$name: the documents passed with the fault planted, or failed without saying: $caught"
        exit 1
    fi
    echo "caught: $name"
}

ci_step docs-test "base clang targets valgrind workflows" "every command block of the documents runs as a reader runs it, and prints what it shows"
step_docs-test() {
    local dir=build/docs-test
    docs_cache
    # A fault planted in a copy of the documents must fail them: else a step
    # that reads nothing would pass. Each runs only what it plants.
    say "planted faults"
    local one_file=$'```sh\nc++ -std=c++17 array_max/array_max.cpp && ./a.out\n'
    local mingw='sudo apt-get install g++-mingw-w64-x86-64 wine64'
    local fence='```sh needs=armhf'
    docs_plant a-line-that-fails README.md "$one_file" $'```sh\nfalse\nc++ -std=c++17 array_max/array_max.cpp && ./a.out\n' \
        "the block ended with status 1 (its output block shows 0)"
    docs_plant a-last-line-that-fails README.md "$one_file" "${one_file}false"$'\n' \
        "the block ended with status 1 (its output block shows 0)"
    docs_plant a-status-changed README.md $'70 (no-eol)\n' $'70 (no-eol)\n[1]\n' \
        "the block ended with status 0 (its output block shows 1)"
    docs_plant an-output-changed BUILDING.md "$one_file"$'```\n```output\n70 (no-eol)' "$one_file"$'```\n```output\n71 (no-eol)' \
        "printed what its output block does not show"
    docs_plant an-install-of-another BUILDING.md "$mingw" \
        'sudo apt-get install g++-mingw-w64-x86-64 wine63 && sudo apt-get install wine64' \
        "installs wine63, which .ci/packages.txt lacks"
    docs_plant an-apt-install BUILDING.md "$mingw" "$mingw"$'\nsudo apt install clang-tidy-20' \
        "installs clang-tidy-20, which .ci/packages.txt lacks"
    docs_plant an-install-and-a-command BUILDING.md "$mingw" "$mingw && no-such-command" \
        "a line that installs is sudo apt-get install and packages"
    docs_plant an-install-with-an-option BUILDING.md "$mingw" 'sudo apt-get install --dry-run g++-mingw-w64-x86-64 wine64' \
        "a line that installs is sudo apt-get install and packages"
    docs_plant an-install-as-root BUILDING.md "$mingw" 'apt-get -y install g++-mingw-w64-x86-64 wine64' \
        "a line that installs is sudo apt-get install and packages"
    docs_plant a-word-not-known BUILDING.md "$fence" '```sh nedds=armhf' "holds nedds=armhf"
    docs_plant a-need-not-met BUILDING.md "$fence" '```sh needs=arm' "needs arm, which no block before it is"
    docs_plant an-output-of-nothing BUILDING.md '```sh platform=macos' $'```output\n```\n```sh platform=macos' \
        "an output block follows no block that runs here"
    docs_plant an-output-of-an-install BUILDING.md $'clang-19\n```' $'clang-19\n```\n```output\nnothing\n```' \
        "a block that runs nothing shows an output"
    docs_plant more-than-ci-not-here HACKING.md '```sh here=no' $'```sh here=no\nno-such-command' \
        "here=no marks CI itself and the mutation test"
    # New blocks, each before HACKING.md's Cost.
    local -A block=(
        [a-command-that-fails]=$'no-such-command\n'
        [ctest-from-the-root]=$'ctest -R \'^roll_numbers\\.\'\n'
        [ctest-through-env]=$'env ctest -R \'^roll_numbers\\.\'\n'
        [a-failure-in-a-pipe]=$'no-such-command | tail -1\n'
        [a-failure-before-a-semicolon]=$'no-such-command; echo finished\n'
        [a-job-in-the-background]=$'sleep 1 &\n'
        [a-line-that-goes-on]=$'echo a \\\nno-such-command\n'
        [a-path-of-root]=$'mkdir /docs-test-plant\n'
        [a-placeholder-made-for-it]=$'cp README.md <plant>\ntest -d <plant>\n'
        [a-bashism]=$'cmp <(echo a) <(echo a)\n'
    )
    local -A caught=(
        [a-command-that-fails]="the block ended with status 127"
        [ctest-from-the-root]="No tests were found"
        [ctest-through-env]="No tests were found"
        [a-failure-in-a-pipe]="the block ended with status 127"
        [a-failure-before-a-semicolon]="the block ended with status 127"
        [a-job-in-the-background]="starts a job in the background"
        [a-line-that-goes-on]="goes on with a backslash"
        [a-path-of-root]="Permission denied"
        [a-placeholder-made-for-it]="the block ended with status 1"
        [a-bashism]="shellcheck, as sh, does not pass the block"
    )
    local name
    for name in "${!block[@]}"; do
        docs_plant "$name" HACKING.md '## Cost' $'```sh\n'"${block[$name]}"$'```\n\n## Cost' "${caught[$name]}"
    done
    docs_plant a-directory-not-carried HACKING.md '## Cost' \
        $'```sh id=plant\nmkdir plant && cd plant\n```\n```sh needs=plant\ntest -f README.md\n```\n\n## Cost' \
        "the block ended with status 1"
    docs_plant a-fence-of-tildes HACKING.md '## Cost' $'~~~sh\nno-such-command\n~~~\n\n## Cost' \
        "a fence is \`\`\` at the start of its line"
    docs_plant an-indented-fence HACKING.md '## Cost' $'  ```sh\nno-such-command\n  ```\n\n## Cost' \
        "a fence is \`\`\` at the start of its line"

    docs_test "$dir" .
    say "what ran"
    echo "$docs_ran blocks ran, each in its clone; $docs_compared outputs were compared; \
$docs_installed blocks only install, and name only packages of .ci/packages.txt"
    # Which job runs each block marked for another platform: the workflows' lint says.
    mkdir -p build/npm
    cp .ci/package.json .ci/package-lock.json build/npm/
    npm ci --prefix build/npm --ignore-scripts --no-audit --no-fund --loglevel=error
    mapfile -t ci_steps < <(bash .ci/run --list)
    lint_workflows . | sed -n '/blocks marked for a platform/,$p' | grep 'run by' ||
        { echo "the workflows' lint named no job for the documents' platform blocks"; exit 1; }
    echo "${#docs_marked[@]} blocks not run here: ${docs_marked[*]}"
}
