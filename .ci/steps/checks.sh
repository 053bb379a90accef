# shellcheck shell=bash
# Steps that check the programs beyond their tests: under the sanitizers, at
# every standard, under valgrind, and for their start-up cost.

step_asan() {
    # With c++, which is g++, then with CXX=clang++; nothing reads the builds after.
    docs_chain asan
    docs_drop asan
}

# standards <name> <configure preset> <standard>...: the output test, and the
# runner's conditions and endings, against the programs and the probe built
# as each standard, in one build directory, configured again for each. It
# builds what it runs itself, so what would build every unit test too is
# left out: the build fixture, and the build that ctest makes first
# (CTestCustom.cmake). The runner's other tests and its planted faults do
# not depend on the programs' standard, and the presets step runs them.
standards() {
    local name=$1 preset=$2 standard spelt
    local dir=build/standards-$name
    shift 2
    cmake --preset "$preset" -B "$dir" -DPROGRAM_CXX_STANDARD="$1" --fresh >/dev/null
    for standard in "$@"; do
        # Each program is built as this standard: by the spelling given after
        # a colon, else by its name or its draft's.
        case $standard in
        *:*) spelt="-std=${standard#*:}" standard=${standard%%:*} ;;
        23) spelt='-std=c++(23|2b)' ;;
        26) spelt='-std=c++(26|2c)' ;;
        *) spelt="-std=c++$standard" ;;
        esac
        say "programs as C++$standard with $name: the output test"
        cmake -S . -B "$dir" -DPROGRAM_CXX_STANDARD="$standard" >/dev/null
        rm "$dir/CTestCustom.cmake"
        cmake --build "$dir" --target "${programs[@]}" harness_probe
        for program in "${programs[@]}"; do
            python3 -c 'import json, re, sys
entries = [e for e in json.load(open(sys.argv[1])) if e["file"].endswith(sys.argv[2])]
spelt = sys.argv[3].replace("+", "[+]")
sys.exit(0 if len(entries) == 1 and re.search("(^| )" + spelt + "( |$)", entries[0]["command"]) else 1)' \
                "$dir/compile_commands.json" "/$program/$program.cpp" "$spelt" ||
                { echo "$program is not built with $spelt in $dir"; exit 1; }
        done
        ctest --test-dir "$dir" --output-on-failure --no-tests=error -FS built \
            -R '\.output(\.dev_full)?$|^output\.table$|^runner\.(condition|ending)\.'
    done
}

step_standards() {
    read_programs
    CXX=g++ standards g++ test 11 14 17 20 23
    CXX=clang++ standards clang++ test 11 14 17 20 23
    # CMake 3.25 would give clang 19 only the draft name -std=c++2b.
    standards clang-19 clang19 11 14 17 20 23:c++23 26
}

step_valgrind() {
    read_programs
    local name log status
    cmake --preset run -B build/memcheck -DSTATIC_PIE=OFF -DCMAKE_BUILD_TYPE=Debug --fresh >/dev/null
    cmake --build build/memcheck
    for name in "${programs[@]}"; do
        log=build/memcheck/$name.valgrind
        status=0
        valgrind --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all --error-exitcode=1 \
            --suppressions=.ci/valgrind.supp --log-file="$log" "build/memcheck/bin/$name" >/dev/null 2>&1 || status=$?
        # bounded_stack ends with status 1 of its own, so the summary is read as well.
        if [ "$status" != "${status_of[$name]}" ] || ! grep -q 'ERROR SUMMARY: 0 errors' "$log"; then
            cat "$log"
            echo "$name: memcheck failed (exit status $status)"
            exit 1
        fi
        echo "$name: no errors"
    done
}

# instructions <program>: what one run costs under callgrind, in an empty
# environment: the C library's start-up reads every variable, so the
# caller's environment would change every count, and with them the ratios.
instructions() {
    { env -i PATH=/usr/bin:/bin valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null ||
        true; } | sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}

step_cost() {
    need_build run
    read_programs
    local floor name count size bin
    bin=$(preset_build run)/bin
    # The floor: a static C program that makes one write(2) of similar bytes.
    printf '#include <unistd.h>\nint main(void) { return write(1, "50\\n30\\n", 6) != 6; }\n' >build/floor.c
    cc -O2 -static build/floor.c -o build/floor
    floor=$(instructions build/floor)
    number "instructions of the floor" "$floor"
    [ "$floor" -gt 0 ] || { echo "the floor measured 0 instructions"; exit 1; }
    echo "floor: $floor instructions"
    for name in "${programs[@]}"; do
        count=$(instructions "$bin/$name")
        number "instructions of $name" "$count"
        size=$(stat -c %s "$bin/$name")
        number "size of $name" "$size"
        printf '%-22s %9d instructions  %5s x floor  %8d bytes\n' "$name" "$count" \
            "$(awk "BEGIN { printf \"%.2f\", $count / $floor }")" "$size"
        if [ "$count" -gt $((7 * floor)) ]; then
            echo "$name: costs more than 7 times the floor"
            exit 1
        fi
    done
}

step_cram() {
    # A second look at what a reader's terminal shows; the tests are the proof.
    local dir=build/cram count ran
    python3 tests/claims/claims.py cram "$dir" | tee build/cram.log
    count=$(sed -n 's/^\([0-9]*\) cram tests in .*/\1/p' build/cram.log)
    number "cram tests written" "$count"
    [ "$count" -gt 0 ] || { echo "no cram test was written"; exit 1; }
    # A pinned shell; no core files from a run that aborts (lib.sh).
    cram3 --shell=/bin/sh "$dir" | tee build/cram.out
    ran=$(sed -n 's/^# Ran \([0-9]*\) tests, 0 skipped, 0 failed\.$/\1/p' build/cram.out)
    number "cram tests that passed" "$ran"
    [ "$ran" = "$count" ] || { echo "cram passed $ran of the $count tests"; exit 1; }
}
