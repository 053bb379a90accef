# shellcheck shell=bash
# The documents run as written: every fenced sh block of README.md,
# BUILDING.md and HACKING.md runs here as a reader would run it, in a clone,
# and what a block shows it prints is compared. tests/claims/documents.py
# reads the documents (their fences, words, output blocks and lines that
# install, and why a block is not run here) and writes the script of each
# block that runs; this runs them.
#
# A block runs as a reader who is not root runs it: as the user nobody (when
# CI is root), in an empty environment but for HOME, PATH, LC_ALL=C and
# WARNINGS_AS_ERRORS=ON (every CI build stops on a warning), and CI's ccache
# and count of tests side by side, with sudo dropped; each command must end
# with 0, and a block stops at the first that fails (errexit and pipefail),
# where no output block shows otherwise. ctest fails where it selects no
# test. Each block is read as sh by shellcheck, which must find nothing.

docs_files=(README.md BUILDING.md HACKING.md)

# docs_test <dir> <root> [<baseline>]: runs the blocks of the three
# documents in <root>, each in a clone of this repository as it now stands
# with the documents of <root> in it, or fails. Given a baseline directory
# of documents, it runs only the blocks that differ from the baseline's, and
# those they need. Sets docs_ran, docs_compared and docs_not_run.
docs_test() {
    local dir=$1 root=$2 baseline=${3:-} n clone_of last where clone status expected lines clones user="" packages
    local started took
    local -a options=()
    rm -rf "$dir"
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    # The clones, where the user nobody may go; the blocks run as that user
    # where CI is root.
    clones=$(mktemp -d)
    chmod 755 "$clones"
    [ "$(id -u)" != 0 ] || user=nobody:nogroup
    [ -z "$baseline" ] || options=(--baseline "$baseline")
    mapfile -t packages < <(packages_in)
    python3 tests/claims/claims.py blocks "$dir" "$root" --clones "$clones" "${options[@]}" \
        --steps "${ci_steps[@]}" --packages "${packages[@]}" || return 1

    docs_ran=0 docs_compared=0
    mapfile -t docs_not_run <"$dir/not-run.txt"
    while read -r n clone_of last where; do
        clone=$clones/clone-$clone_of
        if [ ! -d "$clone" ]; then
            git clone -q . "$clone"
            # The repository as it now stands, committed or not, and the documents of the root.
            git diff HEAD --binary | git -C "$clone" apply --allow-empty
            cp "${docs_files[@]/#/$root/}" "$clone/"
            mkdir -p "$clone.tmp/home"
            echo "$clone" >"$clone.tmp/cwd"
            [ -z "$user" ] || chown -R "$user" "$clone" "$clone.tmp"
        fi
        say "$where"
        docs_shellcheck "$dir/$n.check" "$where" || return 1
        awk 'NR > 4 && !/^docs_status=/ { print "  $ " $0 }' "$dir/$n.sh"
        status=0 started=$SECONDS
        docs_run "$clone.tmp" "$dir/$n.sh" "$clone" >"$dir/$n.out" 2>&1 || status=$?
        took=$((SECONDS - started))
        docs_ran=$((docs_ran + 1))
        if [ -f "$dir/$n.expected" ]; then
            expected=$(cat "$dir/$n.status")
            if [ "$status" != "$expected" ] || ! cmp -s "$dir/$n.expected" "$dir/$n.out"; then
                echo "$where: the block ended with status $status (its output block shows $expected), \
and printed what its output block does not show:"
                diff "$dir/$n.expected" "$dir/$n.out" || true
                return 1
            fi
            docs_compared=$((docs_compared + 1))
            echo "  printed and ended as its output block shows ($took s)"
        elif [ "$status" != 0 ]; then
            cat "$dir/$n.out"
            echo "$where: the block ended with status $status"
            return 1
        else
            lines=$(wc -l <"$dir/$n.out")
            echo "  ended with 0 ($lines lines of output, not compared; $took s)"
        fi
        # A clone goes once the last block that runs in it has run.
        [ "$last" = 0 ] || rm -rf "$clone" "$clone.tmp"
    done <"$dir/plan.txt"
    rm -rf "$clones"
}

# docs_shellcheck <block> <where>: the block, each placeholder a path, passes
# the check of shellcheck, read as sh. A cd needs no || exit (SC2164): a
# block stops at the first command that fails, as a reader does.
docs_shellcheck() {
    if ! shellcheck --norc -s sh -e SC2164 - <"$1" >"$1.shellcheck"; then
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

ci_step docs-test "base makefiles clang targets valgrind workflows" "every command block of the documents runs as a reader runs it, and prints what it shows"
step_docs-test() {
    local dir=build/docs-test
    mapfile -t ci_steps < <(bash .ci/run --list)
    docs_cache
    # A fault planted in a copy of the documents must fail them: else a step
    # that reads nothing would pass. Each runs only what it plants.
    say "planted faults"
    local one_file=$'```sh\nc++ -std=c++17 array_max/array_max.cpp && ./a.out\n'
    local mingw='sudo apt-get install g++-mingw-w64-x86-64 wine64'
    local fence='```sh needs=armhf'
    docs_plant a-line-that-fails README.md "$one_file" $'```sh\nfalse\nc++ -std=c++17 array_max/array_max.cpp && ./a.out\n' \
        "an output block shows the output of one command, and the block before it runs 2"
    docs_plant a-last-line-that-fails README.md "$one_file" "${one_file}false"$'\n' \
        "an output block shows the output of one command, and the block before it runs 2"
    docs_plant a-line-that-fails-before-and README.md $'```sh id=presets\ncmake --workflow --preset run ' \
        $'```sh id=presets\nno-such-command && echo passed\ncmake --workflow --preset run ' \
        "docs-test: command 1 of the block ended with status 127"
    docs_plant a-fence-without-its-language README.md "$one_file" $'```\nc++ -std=c++17 array_max/array_max.cpp && ./a.out\n' \
        "a block that names no language, which is none of sh, bat, output, text"
    docs_plant an-indented-block HACKING.md '## Cost' $'    no-such-command\n\n## Cost' \
        "an indented code block, which is run by no one"
    docs_plant a-step-that-ci-lacks HACKING.md 'bash .ci/run test closed' 'bash .ci/run test closd' \
        ".ci/run has no step closd"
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
        "an output block follows no block that runs here"
    docs_plant more-than-ci-not-here HACKING.md '```sh here=no' $'```sh here=no\nno-such-command' \
        "here=no marks CI itself, and the block runs more"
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
${#docs_not_run[@]} blocks are not run here:"
    printf '  %s\n' "${docs_not_run[@]}"
    # Which job runs each block marked for another platform: the workflows' lint says.
    mkdir -p build/npm
    cp .ci/package.json .ci/package-lock.json build/npm/
    npm ci --prefix build/npm --ignore-scripts --no-audit --no-fund --loglevel=error
    lint_workflows . | sed -n '/blocks marked for a platform/,$p' | grep 'run by' ||
        { echo "the workflows' lint named no job for the documents' platform blocks"; exit 1; }
}
