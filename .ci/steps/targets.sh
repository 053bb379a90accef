# shellcheck shell=bash
# The other targets: every target workflow, then its run target.

# one_target <target> <log>: its workflow, then its run target, into the log;
# where BUILDING's blocks run them, as those blocks, in their clone. Run in a
# shell of its own, which ends at the first command that fails.
one_target() {
    case $1 in
    armhf)
        # The block id=armhf is the workflow and the run target, and the
        # block after it runs a program through qemu.
        docs_chain armhf
        docs_drop armhf
        ;;
    windows)
        # The blocks from id=windows configure it and build one program,
        # which wine runs; the rest of the workflow and the run target then
        # run in their clone.
        docs_chain windows
        docs_exec windows cmake --build --preset windows
        docs_exec windows ctest --preset windows
        docs_exec windows cmake --build --preset windows --target run
        docs_drop windows
        ;;
    *)
        cmake --workflow --preset "$1" --fresh
        cmake --build --preset "$1" --target run
        ;;
    esac
} >"$2" 2>&1

step_targets() {
    # Every workflow but run, test and asan is a target's (cmake/presets/targets.json).
    local targets target_count target status failed=0
    local -A pid_of=()
    targets=$(cmake --workflow --list-presets | sed -n 's/^  "\([^"]*\)".*/\1/p' | grep -v -x -e run -e test -e asan)
    target_count=$(wc -w <<<"$targets")
    number "count of target workflows" "$target_count"
    [ "$target_count" -ge 11 ] || { echo "too few target workflows: $targets"; exit 1; }
    # The targets share nothing, and each spends time waiting (configuring,
    # an emulator's start, wine's server): as many at once as the machine
    # has cores, each saying what it did when it is done.
    mkdir -p build/targets
    # Where the blocks' clones are, found once, before the targets run side by side.
    docs_home
    for target in $targets; do
        while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do
            wait -n || true
        done
        one_target "$target" "build/targets/$target.log" &
        pid_of[$target]=$!
    done
    for target in $targets; do
        status=0
        wait "${pid_of[$target]}" || status=$?
        say "cmake --workflow --preset $target, then its run target"
        cat "build/targets/$target.log"
        if [ "$status" != 0 ]; then
            echo "the $target workflow or its run target failed: exit status $status"
            failed=1
        fi
    done
    [ "$failed" = 0 ]
}
