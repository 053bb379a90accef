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
    # Made for all to write too, where it is made here, and its temporary
    # directory with it: Debian 12's ccache, run as root in a container, was
    # seen to make that one without its own umask, and the blocks' user could
    # then write no temporary file.
    if [ ! -d "$CCACHE_DIR" ]; then
        mkdir -p "$(dirname "$CCACHE_DIR")"
        (umask 000 && mkdir "$CCACHE_DIR")
    fi
    if [ ! -d "$CCACHE_DIR/tmp" ] && [ -w "$CCACHE_DIR" ]; then
        (umask 000 && mkdir "$CCACHE_DIR/tmp")
    fi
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

# The one build of the presets run and test is README's presets block's, in
# the clone that the presets step runs the block in (docs_chain presets);
# the steps after it read it there, and run in it what they run as the
# blocks' user (docs_exec presets).
#   preset_build <preset>     prints the build's directory
#   need_configured <preset>  that build configured, from the source as it
#                             now stands: where the clone is missing or was
#                             made from another state of the source, it is
#                             made anew, so that a step run alone has what
#                             it reads
#   need_build <preset>       that build configured and brought up to date
preset_build() {
    docs_home
    echo "$docs_clones/clone-presets/build/$1"
}
need_configured() {
    local clone
    docs_home
    clone=$docs_clones/clone-presets
    if [ ! -f "$clone.tmp/state" ] || [ "$(cat "$clone.tmp/state")" != "$(docs_state)" ]; then
        say "the presets clone is missing, or was made from another state of the source: made anew"
        docs_clone "$clone"
    fi
    [ -f "$clone/build/$1/CMakeCache.txt" ] || docs_exec presets cmake --preset "$1" >/dev/null
}
need_build() {
    need_configured "$1"
    docs_exec presets cmake --build --preset "$1"
}

# read_programs: sets programs (the build's programs) and status_of (the exit
# status that each one's run ends with), from the list that configuring writes.
read_programs() {
    local name status rest list
    need_configured test
    list=$(preset_build test)/programs.txt
    declare -gA status_of=()
    programs=()
    while read -r name status rest; do
        [[ $name =~ ^[a-z_]+$ && -z $rest ]] || { echo "$list: bad line '$name $status $rest'"; exit 1; }
        number "exit status of $name in $list" "$status"
        programs+=("$name")
        status_of[$name]=$status
    done <"$list"
    [ ${#programs[@]} -gt 0 ] || { echo "$list lists no programs"; exit 1; }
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

# read_steps: the one list of steps, .ci/steps.txt, read: steps (in the
# order of a full run), jobs (in the order of their first steps), for each
# step its package groups, chains of blocks and what it checks, and for
# each job its steps. Fails where a line is not a step's, or where
# a step has no function step_<name> or a function step_<name> no line.
read_steps() {
    local name job groups blocks what number=0 defined
    steps=() jobs=()
    declare -gA step_groups=() step_blocks=() step_what=() job_steps=()
    while read -r name job groups blocks what; do
        number=$((number + 1))
        [[ -z $name || $name == '#'* ]] && continue
        [[ $name =~ ^[a-z][a-z0-9-]*$ && $job =~ ^[a-z][a-z0-9-]*$ && $groups =~ ^(-|[a-z0-9]+(,[a-z0-9]+)*)$ &&
            $blocks =~ ^(-|[a-z][a-z0-9-]*(,[a-z][a-z0-9-]*)*)$ && -n $what ]] ||
            { echo ".ci/steps.txt:$number: not <step> <job> <package groups> <blocks> <what it checks>"; exit 2; }
        [ -z "${step_what[$name]+set}" ] || { echo ".ci/steps.txt:$number: the step $name is listed twice"; exit 2; }
        declare -F "step_$name" >/dev/null || { echo ".ci/steps.txt:$number: no function step_$name in .ci/steps/"; exit 2; }
        steps+=("$name")
        [ -n "${job_steps[$job]+set}" ] || jobs+=("$job")
        job_steps[$job]+="$name "
        step_groups[$name]=${groups/#-/}
        step_blocks[$name]=${blocks/#-/}
        step_what[$name]=$what
    done <.ci/steps.txt
    while read -r _ _ defined; do
        [[ $defined != step_* || -n ${step_what[${defined#step_}]+set} ]] ||
            { echo ".ci/run: the function $defined is no step of .ci/steps.txt"; exit 2; }
    done < <(declare -F)
}
