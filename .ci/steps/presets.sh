# shellcheck shell=bash
# Steps on the presets' builds: the README's two commands and what their
# builds must also do.

ci_step test "base" "cmake --workflow --preset test"
step_test() {
    cmake --workflow --preset test --fresh
}

ci_step lf "base format" "a clone made with core.autocrlf=true, as Git for Windows makes one, has every file with LF, and configures and passes the claims"
step_lf() {
    # What is committed, checked out as on Windows; .gitattributes must keep
    # every text file LF there, as the reader takes no CR LF.
    local clone=build/lf-clone listed line bad=0
    rm -rf "$clone"
    git -c core.autocrlf=true clone -q . "$clone"
    listed=$(git -C "$clone" ls-files --eol)
    number "files in the clone" "$(wc -l <<<"$listed")"
    # Each file: text, LF in the index and in the checkout; or marked binary.
    while IFS= read -r line; do
        [[ $line =~ ^i/lf\ +w/lf\ +attr/text=auto\ eol=lf\ +$'\t' || $line =~ ^i/-text\ +w/-text\ +attr/-text\ +$'\t' ]] ||
            { echo "not a text file with LF, nor marked binary: $line"; bad=1; }
    done <<<"$listed"
    [ $bad = 0 ] || exit 1
    echo "all $(wc -l <<<"$listed") files of the clone are text with LF"
    (
        cd "$clone"
        cmake --preset test >/dev/null
        ctest --preset test --no-tests=error --output-on-failure \
            -R '^claims\.|\.(comment|try_it\.[0-9]+|instead\.([0-9]+|all))$' >build/claims.log ||
            { cat build/claims.log; exit 1; }
        tail -n 3 build/claims.log
    )
}

ci_step closed "base" "the runner's tests and the output test started with standard descriptors closed, and with SIGCHLD ignored"
step_closed() {
    need_build test
    read_programs
    # A test process may start so, from a script, a service or an IDE; the
    # programs must still be run with exactly the streams each condition
    # sets up. Each way runs the runner's tests, then each program's runs.
    local settings=build/test/tests/output/settings-Debug.json all_passed closed status count n
    local -a ways=('' '<&-' '>&-' '2>&-' '<&- >&-' '<&- 2>&-' '>&- 2>&-' '<&- >&- 2>&-' ignored) pids=()
    # shellcheck disable=SC2016 # the script's own arguments, for bash -c to expand
    local -a output_test=(bash -c 'python3 tests/output/runner_test.py "$0" && for program; do
        python3 tests/output/output_test.py "$0" "$program" && { python3 tests/output/output_test.py "$0" "$program" --dev-full || [ $? = 77 ]; } || exit 1
    done' "$settings" "${programs[@]}")
    # The runs share nothing, and mostly wait: all at once, each with a deadline.
    rm -rf build/closed
    mkdir -p build/closed
    for n in "${!ways[@]}"; do
        closed=${ways[n]}
        if [ "$closed" = ignored ]; then
            # perl, which Debian always has, ignores SIGCHLD and starts the tests with it so.
            # shellcheck disable=SC2016 # perl's own variables
            timeout 600 perl -e '$SIG{CHLD} = "IGNORE"; exec @ARGV or die "exec: $!"' "${output_test[@]}" \
                >"build/closed/$n.out" 2>&1 &
        else
            eval "timeout 600 \"\${output_test[@]}\" $closed" >"build/closed/$n.out" 2>&1 &
        fi
        pids[n]=$!
    done
    for n in "${!ways[@]}"; do
        status=0
        wait "${pids[n]}" || status=$?
        echo "$status" >"build/closed/$n.status"
    done
    all_passed=$(ran_ok <build/closed/0.out)
    number "tests passed by tests/output/runner_test.py" "$all_passed"
    if [ "$(cat build/closed/0.status)" != 0 ] || [ "$all_passed" -eq 0 ]; then
        cat build/closed/0.out
        echo "tests/output/runner_test.py passed no test"
        exit 1
    fi
    for n in "${!ways[@]}"; do
        [ "$n" != 0 ] || continue
        closed=${ways[n]}
        status=$(cat "build/closed/$n.status")
        [ "$status" = 0 ] || { cat "build/closed/$n.out"; echo "output test with $closed: exit status $status"; exit 1; }
        # Where its standard output is open, its own count must be the full one too.
        if [[ " $closed " != *' >&- '* ]]; then
            count=$(ran_ok <"build/closed/$n.out")
            [ "$count" = "$all_passed" ] ||
                { cat "build/closed/$n.out"; echo "with $closed: '$count' of $all_passed passed"; exit 1; }
        fi
        if [ "$closed" = ignored ]; then
            echo "with SIGCHLD ignored: all $count passed"
        else
            echo "with $closed: passed"
        fi
    done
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
