# shellcheck shell=bash
# Steps on the presets' builds: the README's two commands, as its block, and
# what their builds must also do.

step_presets() {
    # README's presets block builds run and test, and BUILDING's and
    # HACKING's blocks that need it run one program, one program's tests,
    # the install, one test and the reader on those builds.
    docs_chain presets
    # BUILDING's install block puts the programs in its <dir>, which is the
    # clone's .tmp/dir: all of them.
    local dir installed listed
    dir=$docs_clones/clone-presets.tmp/dir/bin
    installed=$(find "$dir" -type f | wc -l)
    listed=$(wc -l <"$(preset_build run)/programs.txt")
    number "programs installed in $dir" "$installed"
    number "programs listed" "$listed"
    [ "$installed" = "$listed" ] || { echo "BUILDING's install block installed $installed programs of $listed"; exit 1; }
    echo "BUILDING's install block installed all $listed programs"
}

step_lf() {
    # What is committed, checked out as on Windows; .gitattributes must keep
    # every text file LF there, as the reader takes no CR LF. A checkout
    # that is byte for byte the committed files configures and passes the
    # claims as the presets step's build of them does, so none is built here.
    local clone=build/lf-clone listed line bad=0 mode hash stage path got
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
    # Each file's bytes, hashed as they are in the checkout (no filter), are
    # its committed blob; only plain files are committed.
    while IFS=$' \t' read -r mode hash stage path; do
        if [[ $mode != 100644 && $mode != 100755 || $stage != 0 ]]; then
            echo "$path: a committed entry of mode $mode, stage $stage, which is no plain file"
            bad=1
            continue
        fi
        got=$(git -C "$clone" hash-object --no-filters -- "$path")
        [ "$got" = "$hash" ] || { echo "$path: the checkout's bytes are not the committed ones"; bad=1; }
    done < <(git -C "$clone" ls-files -s)
    [ $bad = 0 ] || exit 1
    echo "and byte for byte as committed: the files that the presets step configures, builds and tests"
}

step_closed() {
    need_build test
    read_programs
    # A test process may start so, from a script, a service or an IDE; the
    # programs must still be run with exactly the streams each condition
    # sets up. Each way runs the runner's tests, then each program's runs,
    # on the presets' one build.
    local settings all_passed closed status count n
    settings=$(preset_build test)/tests/output/settings-Debug.json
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

step_filter() {
    need_build test
    local selected
    docs_exec presets ctest --preset test -R '^array_max\.' | tee build/array_max.tests
    selected=$(sed -n 's/.* tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' build/array_max.tests)
    number "tests of array_max" "$selected"
    # The build, its output tests and its experiments.
    [ "$selected" -ge 3 ] || { echo "the filter selected $selected tests of array_max"; exit 1; }
}

step_dashboard() {
    need_build test
    local listed
    listed=$(docs_exec presets cmake --build build/test --target help)
    # The list read, or no dashboard target in it would prove nothing.
    grep -qx 'run: phony' <<<"$listed" || { echo "$listed"; echo "the target list names no run target"; exit 1; }
    if grep -E 'Experimental|Nightly|Continuous' <<<"$listed"; then
        echo "dashboard targets are listed"
        exit 1
    fi
    echo "$(wc -l <<<"$listed") targets, no dashboard target among them"
}
