# shellcheck shell=bash
# The other targets: every target workflow, then its run target.

# one_target <target> <log>: its workflow, then its run target, into the log.
one_target() {
    {
        cmake --workflow --preset "$1" --fresh && cmake --build --preset "$1" --target run
    } >"$2" 2>&1
}

ci_step targets "base clang clang19 targets" "cmake --workflow --preset <target>, then its run target, for every target"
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
