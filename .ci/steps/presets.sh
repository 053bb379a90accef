# shellcheck shell=bash
# Steps on the presets' builds: the README's two commands and what their
# builds must also do.

ci_step test "base" "cmake --workflow --preset test"
step_test() {
    cmake --workflow --preset test --fresh
}

ci_step closed "base" "the output test started with standard descriptors closed, and with SIGCHLD ignored"
step_closed() {
    need_build test
    # A test process may start so, from a script, a service or an IDE; the
    # programs must still be run with exactly the streams each case sets up.
    local output_test=build/test/tests/output/program_output_test all_passed closed status count ignored
    all_passed=$("$output_test" | passed)
    number "tests passed by $output_test" "$all_passed"
    [ "$all_passed" -gt 0 ] || { echo "$output_test passed no test"; exit 1; }
    for closed in '<&-' '>&-' '2>&-' '<&- >&-' '<&- 2>&-' '>&- 2>&-' '<&- >&- 2>&-'; do
        status=0
        eval "\"\$output_test\" $closed" >build/closed.out 2>&1 || status=$?
        [ "$status" = 0 ] || { cat build/closed.out; echo "output test with $closed: exit status $status"; exit 1; }
        # Where its standard output is open, its own count must be the full one too.
        if [[ " $closed " != *' >&- '* ]]; then
            count=$(passed <build/closed.out)
            [ "$count" = "$all_passed" ] || { cat build/closed.out; echo "with $closed: '$count' of $all_passed passed"; exit 1; }
        fi
        echo "with $closed: passed"
    done
    # perl, which Debian always has, ignores SIGCHLD and starts the test with it so.
    ignored=$(perl -e '$SIG{CHLD} = "IGNORE"; exec @ARGV or die "exec: $!"' "$output_test" | passed)
    [ "$ignored" = "$all_passed" ] || { echo "with SIGCHLD ignored: '$ignored' of $all_passed tests passed"; exit 1; }
    echo "with SIGCHLD ignored: all $ignored passed"
}

ci_step filter "base" "one program's tests by its name, as the documents show, for a program with no unit tests"
step_filter() {
    need_build test
    local selected
    ctest --preset test -R '^array_max\.' | tee build/array_max.tests
    selected=$(sed -n 's/.* tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' build/array_max.tests)
    number "tests of array_max" "$selected"
    # The build, its output tests and its experiments.
    [ "$selected" -ge 3 ] || { echo "the filter selected $selected tests of array_max"; exit 1; }
}

ci_step dashboard "base" "the test build lists no CTest dashboard targets"
step_dashboard() {
    need_build test
    if cmake --build build/test --target help | grep -E 'Experimental|Nightly|Continuous'; then
        echo "dashboard targets are listed"
        exit 1
    fi
}

ci_step run "base" "cmake --workflow --preset run"
step_run() {
    cmake --workflow --preset run --fresh
}

ci_step install "base" "cmake --install: the nine programs in a prefix, and one run from there"
step_install() {
    need_build run
    local prefix installed listed status
    prefix=$(mktemp -d)
    cmake --install build/run --prefix "$prefix"
    installed=$(find "$prefix/bin" -type f | wc -l)
    listed=$(wc -l <build/run/programs.txt)
    number "programs installed" "$installed"
    number "programs listed" "$listed"
    [ "$installed" = "$listed" ] || { echo "installed $installed programs of $listed"; exit 1; }
    # Every byte of both streams, and the status: 70, no end of line, nothing else.
    status=0
    "$prefix/bin/array_max" >build/installed.out 2>build/installed.err || status=$?
    printf '70' >build/installed.expected
    ends_as "the installed array_max" "$status" build/installed.out build/installed.err 0 build/installed.expected /dev/null
    rm -rf "$prefix"
    echo "the installed array_max wrote exactly 70 and ended with status 0"
}
