# shellcheck shell=bash
# The other targets: every target workflow, then its run target.

ci_step targets "base clang clang19 targets" "cmake --workflow --preset <target>, then its run target, for every target"
step_targets() {
    # Every workflow but run, test and asan is a target's (cmake/presets/targets.json).
    local targets target_count target
    targets=$(cmake --workflow --list-presets | sed -n 's/^  "\([^"]*\)".*/\1/p' | grep -v -x -e run -e test -e asan)
    target_count=$(wc -w <<<"$targets")
    number "count of target workflows" "$target_count"
    [ "$target_count" -ge 11 ] || { echo "too few target workflows: $targets"; exit 1; }
    for target in $targets; do
        say "cmake --workflow --preset $target, then its run target"
        cmake --workflow --preset "$target" --fresh
        cmake --build --preset "$target" --target run
    done
}
