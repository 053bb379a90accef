# shellcheck shell=bash
# Helpers that the steps share; sourced by .ci/run, with the working directory
# at the repository's root.

# Every build that CI makes treats warnings as errors: the presets' through
# this, which the base configure preset reads, the by-hand ones with -Werror.
export WARNINGS_AS_ERRORS=ON

# ctest runs as many tests side by side as the machine has cores; each build
# tool (Ninja) sizes itself so already.
CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL

# No program that a step starts writes a core file, whatever the caller's
# limit. The soft limit alone, so that the runner's tests can raise theirs,
# and prove that only the runner's makes a run's 0.
ulimit -S -c 0

# The C locale, as the documents' blocks run in (docs-test): compilers then
# say the same in every step, and ccache, which hashes the locale, finds in
# each what another compiled.
export LC_ALL=C
unset LANG LANGUAGE LC_CTYPE LC_MESSAGES

# Every CMake build of the run compiles through one ccache, where the
# machine has it (the ci group of .ci/packages.txt): a build in another
# directory, or in a clone of the documents' check, hits it too, as no path
# of the checkout is hashed (base_dir, hash_dir). It reads what a compile
# includes from the compiler's own dependency file (depend), rather than run
# the preprocessor a second time. The documents' blocks run as another
# user, so its entries are for all to write (umask). CMake reads the
# launcher when a build is first configured.
use_ccache() {
    command -v ccache >/dev/null || return 0
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    export CCACHE_DIR=${CCACHE_DIR:-$PWD/build/ccache}
    export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 CCACHE_UMASK=000
}

# say <text>: a heading inside a step.
say() {
    printf '\n-- %s\n' "$*"
}

# number <what> <value>: fails unless the value is there and is a whole number.
# A value that was never read must not compare as a pass.
number() {
    [[ $2 =~ ^[0-9]+$ ]] || { echo "$1: expected a whole number, got '$2'"; exit 1; }
}

# ran_ok: the count of tests that unittest ran, on standard input, where it
# then says OK (one word may follow, with the skips).
ran_ok() {
    awk '/^Ran [0-9]+ tests? in / { count = $2 } /^OK( |$)/ && count != "" { print count; exit }'
}

# need_build <preset>: the preset's build as the source now stands, configured
# first where it is missing, so that a step run alone has what it reads.
need_build() {
    if [ ! -f "build/$1/CMakeCache.txt" ]; then
        say "build/$1 is missing: configuring it"
        cmake --preset "$1" >/dev/null
    fi
    cmake --build --preset "$1"
}

# read_programs: sets programs (the build's programs) and status_of (the exit
# status that each one's run ends with), from the list that configuring writes.
read_programs() {
    [ -f build/test/programs.txt ] || cmake --preset test >/dev/null
    declare -gA status_of=()
    programs=()
    local name status rest
    while read -r name status rest; do
        [[ $name =~ ^[a-z_]+$ && -z $rest ]] || { echo "build/test/programs.txt: bad line '$name $status $rest'"; exit 1; }
        number "exit status of $name in build/test/programs.txt" "$status"
        programs+=("$name")
        status_of[$name]=$status
    done <build/test/programs.txt
    [ ${#programs[@]} -gt 0 ] || { echo "build/test/programs.txt lists no programs"; exit 1; }
}

# ends_as <what> <status> <stdout file> <stderr file> <expected status> <expected stdout> <expected stderr>:
# fails unless a run ended with exactly the status and bytes expected.
ends_as() {
    if [ "$2" != "$5" ] || ! cmp -s "$3" "$6" || ! cmp -s "$4" "$7"; then
        echo "$1: exit status $2 (expected $5)"
        diff "$6" "$3" || true
        diff "$7" "$4" || true
        exit 1
    fi
}

# The steps, in the order of a full run; each group file adds its own with
# ci_step <name> <package groups> <what it checks>, and defines step_<name>.
# The groups are those of .ci/packages.txt that the step needs; .ci/run
# installs what the machine lacks of them before it runs the step.
steps=()
declare -A step_what=() step_groups=()
ci_step() {
    steps+=("$1")
    step_groups[$1]=$2
    step_what[$1]=$3
}
