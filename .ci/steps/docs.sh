# shellcheck shell=bash
# The documents run as written: every fenced sh block of README.md,
# BUILDING.md and HACKING.md runs here as a reader would run it, in a clone,
# and what a block shows it prints is compared.
#
# A fence's info string may say, after the language, in words key=value:
#   id=<name>          other blocks may need this one
#   needs=<name>       runs after that block, in its clone; else a block runs
#                      alone, in a fresh clone of its own
#   platform=<name>    macos or windows: run by the hosted workflows there
#                      (the workflows step checks that a job does)
#   here=no            not run here: CI itself (bash .ci/run), which would run CI in CI
# A block ```output right after a block is what that block prints, both
# streams as a terminal shows them, in the programs' transcript notation:
# lines as they appear, (no-eol) after a last line that no newline ends,
# [N] for a status other than 0. A block that shows none must end with 0.
# In a block, each line that installs packages (with apt-get or apt) is
# compared with .ci/packages.txt and never run; sudo is dropped from the
# others; each <word> is a directory of its own, made empty for the block's
# clone; every line but the last must end with 0; and ctest fails where it
# selects no test (--no-tests=error).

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
        FNR == 1 && open { print "a block opened at " where " is not closed" > "/dev/stderr"; exit 1 }
        FNR == 1 { closed = -1 }
        !open && /^```/ {
            n++; open = 1; where = FILENAME ":" FNR
            print FILENAME, FNR, (closed == FNR - 1 ? 1 : 0), substr($0, 4) > (dir "/" n ".info")
            close(dir "/" n ".info")
            printf "" > (dir "/" n); next
        }
        open && $0 == "```" { open = 0; closed = FNR; close(dir "/" n); next }
        open { print > (dir "/" n) }
        END { if (open) { print "a block opened at " where " is not closed" > "/dev/stderr"; exit 1 } }
    ' "$@"
}

# docs_installs <line> <where>: each install in the line names only packages
# of .ci/packages.txt; fails where one does not.
docs_installs() {
    local line=$1 where=$2 rest word listed
    listed=" $(packages_in | tr '\n' ' ') "
    rest=$line
    while [[ $rest =~ (apt-get|apt)\ +install\ +(.*)$ ]]; do
        rest=${BASH_REMATCH[2]}
        for word in $rest; do
            case $word in
            '&&' | '||' | ';' | '|') break ;;
            -*) continue ;;
            esac
            [[ $listed == *" $word "* ]] ||
                { echo "$where installs $word, which .ci/packages.txt lacks: $line"; return 1; }
        done
    done
}

# docs_script <block> <where> <tmp>: the block as the script that runs it,
# on standard output.
docs_script() {
    local block=$1 where=$2 tmp=$3 line joined="" count=0 last=0 n lines=() logical=()
    mapfile -t lines <"$block"
    for line in "${lines[@]}"; do
        if [[ $joined == *\\ ]]; then
            joined=${joined%\\}$line
            continue
        fi
        [ -z "$joined" ] || logical+=("$joined")
        joined=$line
    done
    [ -z "$joined" ] || logical+=("$joined")
    for line in "${logical[@]}"; do
        [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
        [[ $line =~ (apt-get|apt)\ +install ]] && continue
        last=$((last + 1))
    done
    echo 'exec </dev/null'
    echo 'export CTEST_NO_TESTS_ACTION=error'
    echo 'ctest() { command ctest --no-tests=error "$@"; }'
    for line in "${logical[@]}"; do
        [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
        if [[ $line =~ (apt-get|apt)\ +install ]]; then
            docs_installs "$line" "$where" >&2 || return 1
            continue
        fi
        count=$((count + 1))
        line=${line#sudo }
        while [[ $line =~ \<([a-z][a-z-]*)\> ]]; do
            n=${BASH_REMATCH[1]}
            mkdir -p "$tmp/$n"
            line=${line//"<$n>"/"$tmp/$n"}
        done
        printf '%s\n' "$line"
        if [ $count -lt $last ]; then
            # shellcheck disable=SC2016 # a line of the script, for it to expand
            printf 'status=$?; [ $status = 0 ] || { echo "docs-test: this line ended with status $status: %q" >&2; exit 125; }\n' "$line"
        fi
    done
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
    docs_split "$dir/blocks" "${docs_files[@]/#/$root/}"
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
            platform=macos | platform=windows | here=no) kind[n]=marked ;;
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
        docs_split "$dir/baseline" "${docs_files[@]/#/$baseline/}"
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
    local clone script status expected lines
    for ((n = 1; n <= count; n++)); do
        if [ "${kind[n]}" = marked ]; then
            docs_marked+=("${where[n]}")
            continue
        fi
        [ "${kind[n]}" = run ] || continue
        [ -z "$baseline" ] || [ -n "${wanted[$n]+set}" ] || continue
        clone=$dir/clone-${clone_of[$n]}
        if [ "${clone_of[$n]}" = "$n" ]; then
            git clone -q . "$clone"
            # The repository as it now stands, committed or not, and the documents of the root.
            git diff HEAD --binary | git -C "$clone" apply --allow-empty
            cp "${docs_files[@]/#/$root/}" "$clone/"
            mkdir -p "$clone.tmp"
        fi
        script=$(pwd)/$dir/$n.sh
        docs_script "$dir/blocks/$n" "${where[n]}" "$(cd "$clone.tmp" && pwd)" >"$script" || return 1
        say "${where[n]}"
        if [ "$(wc -l <"$script")" -le 3 ]; then
            echo "  only installs, of packages that .ci/packages.txt lists"
            docs_installed=$((docs_installed + 1))
        else
            awk 'NR > 3 && !/^status=/ { print "  $ " $0 }' "$script"
            status=0
            (cd "$clone" && bash "$script") >"$dir/$n.out" 2>&1 || status=$?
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
    # A fault planted in a copy of the documents must fail them: else a step
    # that reads nothing would pass. Each runs only what it plants.
    say "planted faults"
    local one_file=$'```sh\nc++ -std=c++17 array_max/array_max.cpp && ./a.out\n'
    local mingw='sudo apt-get install g++-mingw-w64-x86-64 wine64'
    local fence='```sh needs=armhf'
    docs_plant a-line-that-fails README.md "$one_file" $'```sh\nfalse\nc++ -std=c++17 array_max/array_max.cpp && ./a.out\n' \
        "this line ended with status 1: false"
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
    docs_plant a-command-that-fails HACKING.md '## Cost' $'```sh\nno-such-command\n```\n\n## Cost' \
        "the block ended with status 127"
    docs_plant ctest-from-the-root HACKING.md '## Cost' $'```sh\nctest -R \'^roll_numbers\\.\'\n```\n\n## Cost' \
        "No tests were found"
    docs_plant a-word-not-known BUILDING.md "$fence" '```sh nedds=armhf' "holds nedds=armhf"
    docs_plant a-need-not-met BUILDING.md "$fence" '```sh needs=arm' "needs arm, which no block before it is"
    docs_plant an-output-of-nothing BUILDING.md '```sh platform=macos' $'```output\n```\n```sh platform=macos' \
        "an output block follows no block that runs here"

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
