# shellcheck shell=bash
# Steps on the other routes to a build: optimised, without presets, without
# GoogleTest, by hand with each compiler and standard, and multi-config.

step_release() {
    CXX=g++ cmake --preset test -B build/release -DCMAKE_BUILD_TYPE=Release --fresh >/dev/null
    cmake --build build/release
    ctest --test-dir build/release --output-on-failure --no-tests=error
}

step_plain() {
    # Configured, not built: the run preset builds the programs without
    # tests, and BUILDING's block with the default generator builds and
    # tests this route; nothing would run what a build here made.
    cmake -S . -B build/plain -G Ninja -DBUILD_TESTING=OFF --fresh >/dev/null
    grep -qx 'CMAKE_BUILD_TYPE:STRING=Debug' build/plain/CMakeCache.txt ||
        { grep '^CMAKE_BUILD_TYPE' build/plain/CMakeCache.txt; echo "the plain build is not a Debug one"; exit 1; }
    echo "configured without presets and given no type, the build is a Debug one"
}

step_nogtest() {
    local hidden=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DGTEST_SOURCE_DIR=/nonexistent) hint
    if cmake --preset test -B build/no-gtest "${hidden[@]}" --fresh >build/no-gtest.log 2>&1; then
        echo "the tests configured without any GoogleTest"
        exit 1
    fi
    for hint in CMAKE_PREFIX_PATH GTEST_SOURCE_DIR libgtest-dev "needs no GoogleTest" BUILD_TESTING=OFF; do
        grep -q -- "$hint" build/no-gtest.log || { cat build/no-gtest.log; echo "no word of $hint"; exit 1; }
    done
    cmake --preset run -B build/no-gtest "${hidden[@]}" --fresh >/dev/null
}

# spelling <compiler> <standard>: the -std= value that the compiler takes for
# the standard (clang 16 and older know C++23 only as c++2b), or nothing.
spelling() {
    local names name
    case $2 in
    23) names="c++23 c++2b" ;;
    26) names="c++26 c++2c" ;;
    *) names="c++$2" ;;
    esac
    for name in $names; do
        if echo 'int main() {}' | "$1" "-std=$name" -x c++ -fsyntax-only - 2>/dev/null; then
            echo "$name"
            return
        fi
    done
}

# by_hand <compiler> <-std= value> <log>: each program built and run by hand,
# as the README builds it, in a directory of its own; the log says how each did.
by_hand() {
    local cxx=$1 flag=$2 log=$3 dir name status
    dir=$(mktemp -d)
    for name in "${programs[@]}"; do
        (cd "$dir" && timeout 300 "$cxx" "-std=$flag" -Wall -Wextra -Wpedantic -Werror "$OLDPWD/$name/$name.cpp") ||
            { echo "$name does not build by hand with $cxx -std=$flag"; return 1; }
        status=0
        (cd "$dir" && timeout 60 ./a.out >by-hand.out 2>by-hand.err) || status=$?
        ends_as "$name built by hand with $cxx -std=$flag" "$status" "$dir/by-hand.out" "$dir/by-hand.err" \
            "${status_of[$name]}" "build/built/$name.out" "build/built/$name.err"
        rm "$dir/a.out"
    done
    rm -rf "$dir"
    echo "all ${#programs[@]}: the same output and exit status as the tested build"
} >"$3" 2>&1

step_hand() {
    # The README's by-hand build, "c++ -std=c++17 <program>/<program>.cpp && ./a.out",
    # with each compiler in place of c++, with each standard it has, warning-free.
    # Each run must write and end exactly as the test build's program, which
    # the output test has checked against its table.
    need_build test
    read_programs
    local name status cxx standard flag n=0 failed=0 bin
    local -a builds=() pids=()
    bin=$(preset_build test)/bin
    mkdir -p build/built build/hand
    for name in "${programs[@]}"; do
        status=0
        "$bin/$name" >"build/built/$name.out" 2>"build/built/$name.err" || status=$?
        [ "$status" = "${status_of[$name]}" ] || { echo "$bin/$name: exit status $status"; exit 1; }
    done
    # Each compiler and standard at once, as many as the machine has cores.
    for cxx in g++ clang++ clang++-19; do
        for standard in 11 14 17 20 23 26; do
            flag=$(spelling "$cxx" "$standard")
            if [ -z "$flag" ]; then
                [ "$standard" = 26 ] || { echo "$cxx takes no -std= for C++$standard"; exit 1; }
                echo "$cxx has no C++26: not built with it"
                continue
            fi
            while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do
                wait -n || true
            done
            builds[n]="$cxx -std=$flag -Wall -Wextra -Wpedantic -Werror"
            by_hand "$cxx" "$flag" "build/hand/$n.log" &
            pids[n]=$!
            n=$((n + 1))
        done
    done
    for n in "${!builds[@]}"; do
        status=0
        wait "${pids[n]}" || status=$?
        say "${builds[n]}"
        cat "build/hand/$n.log"
        [ "$status" = 0 ] || failed=1
    done
    [ "$failed" = 0 ] || { echo "a program did not build or run by hand as the tested build"; exit 1; }
}

step_multi() {
    # The documents' route without presets. Debug, as every preset builds the tests.
    # Each claim's check builds its own copies, as under Visual Studio's and
    # Xcode's generators, which take no launcher to record the copies' builds.
    cmake -S . -B build/multi-config -G "Ninja Multi-Config" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
        -DCLAIMS_RECORDED=OFF --fresh >/dev/null
    cmake --build build/multi-config --config Debug
    ctest --test-dir build/multi-config -C Debug --output-on-failure --no-tests=error
    cmake --build build/multi-config --config Debug --target run
}
