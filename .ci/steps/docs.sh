# shellcheck shell=bash
# The documents run as written: every fenced sh block of README.md,
# BUILDING.md and HACKING.md runs here as a reader would run it, in a clone,
# and what a block shows it prints is compared. tests/claims/documents.py
# reads the documents (their fences, words, output blocks and lines that
# install, and why a block is not run here) and writes the script of each
# block that runs; this runs them.
#
# A block and those that need it are a chain, which runs in a clone of its
# own. A step that .ci/steps.txt gives a chain runs it (docs_chain), in a
# clone that stays for the steps after it: the presets' one build is
# README's presets block's. docs-test runs every other chain, each in a
# clone that goes once the last block of its chain has run.
#
# A block runs as a reader who is not root runs it: as the user nobody (when
# CI is root), in an empty environment but for HOME, PATH, LC_ALL=C and
# WARNINGS_AS_ERRORS=ON (every CI build stops on a warning), and CI's ccache
# and count of tests side by side, with sudo dropped; each command must end
# with 0, and a block stops at the first that fails (errexit and pipefail),
# where no output block shows otherwise. ctest fails where it selects no
# test. Each block is read as sh by shellcheck, which must find nothing.

docs_files=(README.md BUILDING.md HACKING.md)

# The blocks' user: nobody where CI is root, else CI's own.
docs_user=""
[ "$(id -u)" != 0 ] || docs_user=nobody:nogroup

# docs_as <command>...: runs the command as the blocks' user.
docs_as() {
    if [ -n "$docs_user" ]; then
        setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
    else
        "$@"
    fi
}

# docs_home: sets docs_clones, where the chains' clones are, and the blocks'
# ccache (docs_cache). The clones are in build/docs/clones where the blocks'
# user may go, else in a directory of /tmp of this checkout's own: the
# checkout may sit where nobody may not go, such as a directory made by
# mktemp -d.
docs_clones=""
docs_home() {
    [ -z "$docs_clones" ] || return 0
    mkdir -p build/docs
    docs_clones=$PWD/build/docs/clones
    if ! docs_as test -x "$PWD/build/docs"; then
        docs_clones=/tmp/ci-clones-$(printf '%s' "$PWD" | sha256sum | cut -c1-16)
    fi
    mkdir -p "$docs_clones"
    chmod 755 "$docs_clones"
    docs_cache
}

# docs_state: the state of the source that a clone made now would hold: the
# commit, what differs from it, and the files that git does not track yet.
docs_state() {
    {
        git rev-parse HEAD
        git diff HEAD --binary
        git ls-files -z --others --exclude-standard | xargs -0r sha256sum --
    } | sha256sum | cut -d ' ' -f 1
}

# docs_clone <clone> [<root>]: a fresh clone in <clone> of the repository as
# it now stands, committed or not, with the documents of <root> where it is
# given; beside it <clone>.tmp, which holds the blocks' home, their
# placeholders' paths, the ctest that they run, the directory that the last
# block ended in (cwd) and the state of the source that the clone holds.
# ctest through a wrapper on the path that fails where it selects no test,
# as CTEST_NO_TESTS_ACTION=error does from CMake 3.26 on. Each command is
# checked, as this may run where a failure does not end the shell.
docs_clone() {
    local clone=$1 root=${2:-} ctest
    rm -rf "$clone" "$clone.tmp" || return 1
    git clone -q . "$clone" || return 1
    git diff HEAD --binary | git -C "$clone" apply --allow-empty || return 1
    git ls-files -z --others --exclude-standard | tar --null -T - -cf - | tar -C "$clone" -xf - || return 1
    if [ -n "$root" ]; then
        cp "${docs_files[@]/#/$root/}" "$clone/" || return 1
    fi
    mkdir -p "$clone.tmp/home" "$clone.tmp/bin" || return 1
    ctest=$(command -v ctest) || { echo "no ctest"; return 1; }
    printf '#!/bin/sh\nexec %q --no-tests=error "$@"\n' "$ctest" >"$clone.tmp/bin/ctest" || return 1
    chmod 755 "$clone.tmp/bin/ctest" || return 1
    echo "$clone" >"$clone.tmp/cwd" || return 1
    docs_state >"$clone.tmp/state" || return 1
    if [ -n "$docs_user" ]; then
        chown -R "$docs_user" "$clone" "$clone.tmp" || return 1
    fi
}

# docs_plan <plan> <root> <clones> <option>...: the plan of the blocks of the
# documents in <root> (documents.py, through claims.py blocks), to run in
# clones in <clones>; the options choose the chains (--only, --others) or
# a baseline (--baseline).
docs_plan() {
    local dir=$1 root=$2 clones=$3 pairs
    shift 3
    rm -rf "$dir"
    mkdir -p "$dir"
    mapfile -t pairs < <(package_pairs)
    python3 tests/claims/claims.py blocks "$dir" "$root" --clones "$clones" --steps "${steps[@]}" \
        --jobs "${jobs[@]}" --packages "${pairs[@]}" "$@"
}

# docs_blocks <plan> <clones> <root> <keep>: runs each block of the plan,
# each chain in a fresh clone in <clones> with the documents of <root>, or
# fails; where <keep> is no, a clone goes once the last block of its chain
# has run. Sets docs_ran and docs_compared.
docs_blocks() {
    local dir=$1 clones=$2 root=$3 keep=$4 n chain last where clone status expected lines started took
    local -A made=()
    docs_ran=0 docs_compared=0
    while read -r n chain last where; do
        clone=$clones/clone-$chain
        if [ -z "${made[$chain]+set}" ]; then
            docs_clone "$clone" "$root" || { echo "$where: its clone could not be made"; return 1; }
            made[$chain]=1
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
        if [ "$last" = 1 ] && [ "$keep" = no ]; then
            rm -rf "$clone" "$clone.tmp"
        fi
    done <"$dir/plan.txt"
}

# docs_chain <id>: runs the chain of blocks that starts with the block
# id=<id>, as docs-test runs a block, for the step that .ci/steps.txt gives
# it; its clone stays, for the steps after it (docs_exec, docs_drop).
docs_chain() {
    local id=$1 dir=build/docs/plan-$1
    [[ ",${step_blocks[$ci_step]}," == *",$id,"* ]] ||
        { echo "the step $ci_step runs the blocks from id=$id, which .ci/steps.txt does not give it"; exit 1; }
    docs_home
    # Where a failure does not end the shell, as in a condition, this does.
    docs_plan "$dir" . "$docs_clones" --only "$id" || exit 1
    docs_blocks "$dir" "$docs_clones" . yes || exit 1
    touch "$ci_step_dir/chain-$id"
}

# docs_exec <chain> <command>...: runs the command in the chain's clone, as
# its blocks run: as their user, in their environment.
docs_exec() {
    local clone=$docs_clones/clone-$1
    shift
    [ -d "$clone" ] || { echo "no clone $clone"; exit 1; }
    {
        printf 'cd %q\n' "$clone"
        printf '%q ' "$@"
        echo
    } >"$clone.tmp/exec.sh"
    docs_run "$clone.tmp" "$clone.tmp/exec.sh" "$clone"
}

# docs_drop <chain>: the chain's clone, gone.
docs_drop() {
    rm -rf "$docs_clones/clone-$1" "$docs_clones/clone-$1.tmp"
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
    [ -n "$docs_user" ] || return 0
    if ! docs_as test -w "$CCACHE_DIR" || [ -n "$(find "$CCACHE_DIR" ! -perm -0002 -print -quit)" ]; then
        docs_ccache=$(mktemp -d)/ccache
        cp -a "$CCACHE_DIR" "$docs_ccache"
        chmod -R a+rwX "$(dirname "$docs_ccache")"
    fi
    echo "the blocks compile through ccache, in $docs_ccache"
}

# docs_run <tmp> <script> <clone>: runs the script as a reader does, as the
# user nobody where CI is root, in an environment of its own, but for CI's
# ccache and its count of tests side by side.
docs_run() {
    local tmp=$1 script=$2 clone=$3
    # A copy beside the clone: the checkout itself may sit where nobody may
    # not go, such as a directory made by mktemp -d.
    cp "$script" "$tmp/block.sh"
    local -a cache=()
    [ -z "$docs_ccache" ] || cache=(CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
        CCACHE_DIR="$docs_ccache" CCACHE_BASEDIR="$clone" CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 CCACHE_UMASK=000)
    docs_as env -i HOME="$tmp/home" PATH="$tmp/bin:/usr/local/bin:/usr/bin:/bin" LC_ALL=C \
        WARNINGS_AS_ERRORS=ON CTEST_PARALLEL_LEVEL="$CTEST_PARALLEL_LEVEL" "${cache[@]}" bash "$tmp/block.sh"
}

# docs_plant <name> <file> <find> <put> <what the failure must say>: the
# documents, with <put> in place of the one <find> in <file>, must fail,
# saying so. Only the blocks that differ run, with those they need, each in
# a clone of its own.
docs_plant() {
    local name=$1 file=$2 find=$3 put=$4 caught=$5 copy=build/docs-plants/$1 status=0 text
    rm -rf "$copy"
    mkdir -p "$copy/documents"
    cp "${docs_files[@]}" "$copy/documents/"
    text=$(cat "$file"; printf x)
    text=${text%x}
    [[ $text == *"$find"* ]] || { echo "$name: the text to plant the fault at is not in $file: $find"; exit 1; }
    printf '%s' "${text/"$find"/"$put"}" >"$copy/documents/$file"
    (
        clones=$(mktemp -d) && chmod 755 "$clones" &&
            docs_plan "$copy/run" "$copy/documents" "$clones" --baseline . &&
            docs_blocks "$copy/run" "$clones" "$copy/documents" no
        planted=$?
        rm -rf "$clones"
        exit $planted
    ) >"$copy.log" 2>&1 || status=$?
    if [ $status = 0 ] || ! grep -qF -- "$caught" "$copy.log"; then
        cat "$copy.log"
        echo "$name: the documents passed with the fault planted, or failed without saying: $caught"
        exit 1
    fi
    echo "caught: $name"
}

step_docs-test() {
    local dir=build/docs-test name chain
    local -a others=()
    docs_home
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
    docs_plant a-step-that-ci-lacks HACKING.md 'bash .ci/run presets closed' 'bash .ci/run presets closd' \
        ".ci/run has no step closd"
    docs_plant a-here-no-line-that-runs-more HACKING.md 'bash .ci/run presets closed ' \
        'bash .ci/run presets closed && rm -rf build ' "a here=no line is one command, and this one runs more"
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
        "here=no marks CI itself, and the line runs another command"
    docs_plant an-install-without-a-package BUILDING.md ' g++-s390x-linux-gnu qemu-user' ' g++-s390x-linux-gnu' \
        "installs packages of the group targets of .ci/packages.txt, but not qemu-user"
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

    # Every chain but those that a step of their own runs.
    for name in "${steps[@]}"; do
        for chain in ${step_blocks[$name]//,/ }; do
            others+=("$chain")
        done
    done
    docs_plan "$dir" . "$docs_clones" --others "${others[@]}"
    docs_blocks "$dir" "$docs_clones" . no
    say "what ran"
    mapfile -t docs_not_run <"$dir/not-run.txt"
    echo "$docs_ran blocks ran, each in its clone; $docs_compared outputs were compared; \
${#docs_not_run[@]} blocks are not run here:"
    printf '  %s\n' "${docs_not_run[@]}"
    for name in "${steps[@]}"; do
        for chain in ${step_blocks[$name]//,/ }; do
            echo "  the blocks from id=$chain: run by the step $name"
        done
    done
}
