#!/usr/bin/env bash
# A maintainer's mutation test of the output test's harness: makes one small
# change at a time to the harness's sources (an operator, a condition, a
# constant, a deleted statement), builds, runs the output test binary, and
# lists the changes that every test still passes: the survivors.
#
#   bash tests/output/mutate.sh [FILE...]
#
# FILE defaults to run_program_posix.cpp, run_program.cpp and
# harness_probe.cpp in tests/output/. Each mutant is killed (a test fails),
# survives, is unchanged (its object file is the same: code that this system
# does not build, or the same code written otherwise) or stillborn (it does
# not build); a mutant whose object file is not found fails the run. Each run of a changed harness is made in
# a PID namespace of its own (unshare, as root): a wrong kill guard there can
# kill only that namespace's processes, not every process of the machine.
# Work goes in build/mutate/, a copy of the tracked sources and a build for
# each worker; MUTATE_JOBS sets how many (half the cores by default), and
# MUTATE_ONLY="N..." runs only those mutants (as numbered in the results).
# The survivors are compared with tests/output/survivors.txt, the changes
# known to survive, each with why: a survivor not in it, and a change in it
# that was tried and did not survive, or was not made, fail the run.
set -euo pipefail
cd "$(dirname "$0")/../.."

command -v unshare >/dev/null || { echo "mutate.sh: needs unshare (util-linux)"; exit 2; }
unshare --pid --fork --kill-child --mount-proc true || { echo "mutate.sh: cannot make a PID namespace (run as root)"; exit 2; }

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
    files=(tests/output/run_program_posix.cpp tests/output/run_program.cpp tests/output/harness_probe.cpp)
fi
jobs=${MUTATE_JOBS:-$(($(nproc) / 2))}
[ "$jobs" -ge 1 ] || jobs=1
work=build/mutate
mkdir -p "$work"

# Each mutant, one a line: file, line number, the line's text before, after.
# Comments, preprocessor lines and the insides of string literals are left
# as they are.
generator=$(cat <<'PERL'
use strict;
use warnings;
my @swaps = (
    [qr/==/, "!="], [qr/!=/, "=="], [qr/ <= /, " < "], [qr/ >= /, " > "],
    [qr/ < /, " <= "], [qr/ > /, " >= "], [qr/&&/, "||"], [qr/\|\|/, "&&"],
    [qr/!(?!=)/, ""], [qr/\btrue\b/, "false"], [qr/\bfalse\b/, "true"],
    [qr/ \+ /, " - "], [qr/ - /, " + "], [qr/\+\+/, "--"], [qr/--/, "++"],
);
for my $file (@ARGV) {
    open(my $in, "<", $file) or die "$file: $!";
    my $number = 0;
    while (my $line = <$in>) {
        ++$number;
        chomp $line;
        next if $line =~ m{^\s*(//|#|$)};
        # Where code ends: before a comment; strings blanked to keep
        # their insides from matching.
        my $code = $line;
        $code =~ s{"(?:[^"\\]|\\.)*"}{'"' . ("_" x (length($&) - 2)) . '"'}ge;
        $code =~ s{'(?:[^'\\]|\\.)+'}{"_" x length($&)}ge;
        $code =~ s{//.*}{};
        my @changes;
        for my $swap (@swaps) {
            my ($pattern, $with) = @$swap;
            while ($code =~ /$pattern/g) {
                push @changes, [$-[0], $+[0] - $-[0], $with];
            }
        }
        while ($code =~ /(?<![\w.])(\d+)(?![\w.])/g) {
            my $n = $1;
            push @changes, [$-[0], length($n), $n + 1];
            push @changes, [$-[0], length($n), 0] if $n != 0;
        }
        for my $change (@changes) {
            my ($at, $length, $with) = @$change;
            my $mutant = $line;
            substr($mutant, $at, $length) = $with;
            print join("\t", $file, $number, $line, $mutant), "\n";
        }
        # The whole statement deleted, where it stands on one line.
        if ($code =~ /^\s*[^\s{}].*;\s*$/ && $code !~ /^\s*(return|case|default|public|private)\b/) {
            print join("\t", $file, $number, $line, ""), "\n";
        }
    }
}
PERL
)
perl -e "$generator" "${files[@]}" >"$work/mutants.txt"
total=$(wc -l <"$work/mutants.txt")
# The sources as they were when the mutants were made, each mutant's base.
rm -rf "$work/original"
mkdir -p "$work/original"
cp --parents -t "$work/original" "${files[@]}"
[ "$total" -gt 0 ] || { echo "mutate.sh: no mutants made"; exit 1; }
echo "$total mutants of ${files[*]}, $jobs at a time"

# A worker: a copy of the tracked sources and a build of the output test,
# with the sanitizers, so that a change that reads or writes out of bounds
# fails. A change whose object file, without its debugging information, is
# the same as before is seen to change nothing, and is not run.
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
prepare() {
    local dir=$work/worker$1
    rm -rf "$dir/src"
    mkdir -p "$dir/src"
    git ls-files -z | xargs -0 cp --parents -t "$dir/src"
    cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF -DSTATIC_PIE=OFF \
        "-DCMAKE_CXX_FLAGS=$sanitizers" "-DCMAKE_EXE_LINKER_FLAGS=$sanitizers" >"$dir/configure.log" 2>&1
    cmake --build "$dir/build" >"$dir/build.log" 2>&1
    local file
    mkdir -p "$dir/objects"
    for file in "${files[@]}"; do
        code "$dir" "$file" "$dir/objects/$(basename "$file").o" || return 1
    done
    # Every mutant is measured against this: the sources as they are pass.
    runs "$dir" || { echo "worker $1: the output test fails before any change: $dir/run.log"; return 1; }
}

# code <worker dir> <source> <file>: the object file that the worker builds
# of the source, without its debugging information, into the file. The
# output test with a fault planted builds a copy of its own of the POSIX
# file, which the mutant does not reach.
code() {
    local objects
    mapfile -t objects < <(find "$1/build" -name "$(basename "$2").o" -not -path '*/planted/*')
    [ ${#objects[@]} = 1 ] || { echo "mutate.sh: ${#objects[@]} object files of $2, not one: ${objects[*]}" >&2; return 1; }
    objcopy --strip-debug "${objects[0]}" "$3"
}

# runs <worker dir>: the output test's runs, which fail if any of its tests
# does, and the harness's planted fault, which its case must catch.
runs() {
    in_namespace "$1" ./program_output_test --gtest_fail_fast >"$1/run.log" 2>&1 &&
        in_namespace "$1" perl -e "$ignoring_sigchld" ./program_output_test --gtest_fail_fast >"$1/run.log" 2>&1 &&
        in_namespace "$1" ctest --test-dir ../.. -R '^program_output\.fault\.' -FS built --no-tests=error \
            >"$1/run.log" 2>&1
}



# in_namespace <worker dir> <command>...: runs the command in the worker's
# output test directory, in a PID namespace of its own, for two minutes at most.
in_namespace() {
    local dir=$1
    shift
    unshare --pid --fork --kill-child --mount-proc --wd "$dir/build/tests/output" timeout 120 "$@"
}

# shellcheck disable=SC2016 # perl's variable, for perl
# perl would open /dev/null on a descriptor 0 that it was given closed.
ignoring_sigchld='$SIG{CHLD} = "IGNORE"; close STDIN; exec @ARGV or die "exec: $!"'

# try <worker> <mutant number>: built, killed, or survived; one line to
# standard output.
try() {
    local dir=$work/worker$1 number=$2 file line before after source status
    IFS=$'\t' read -r file line before after < <(sed -n "${number}p" "$work/mutants.txt")
    source=$dir/src/$file
    cp "$work/original/$file" "$source"
    perl -i -e '
        my ($line, $after) = (shift, shift);
        while (<>) { if ($. == $line) { $_ = $after eq "" ? "\n" : "$after\n" } print }
    ' "$line" "$after" "$source"
    # Run as CI runs it too: as it is, and with standard input closed and
    # SIGCHLD ignored, which is where the harness's own descriptors matter.
    status=survived
    if ! cmake --build "$dir/build" --target program_output_test program_output_planted_test harness_probe \
        >"$dir/mutant.log" 2>&1; then
        status=stillborn
    elif ! code "$dir" "$file" "$dir/mutant.o"; then
        status=lost
    elif cmp -s "$dir/mutant.o" "$dir/objects/$(basename "$file").o"; then
        status=unchanged
    elif ! runs "$dir"; then
        status=killed
    fi
    cp "$work/original/$file" "$source"
    printf '%s\t%s\t%s:%s\t%s\t=>\t%s\n' "$status" "$number" "$file" "$line" "$before" "${after:-(deleted)}"
}

worker() {
    local id=$1 number
    prepare "$id" || return 1
    for ((number = id + 1; number <= total; number += jobs)); do
        if [ -z "${MUTATE_ONLY:-}" ] || [[ " $MUTATE_ONLY " == *" $number "* ]]; then
            try "$id" "$number"
        fi
    done >"$work/worker$id.txt"
}

# A run with fewer workers than the last must not count the others' results.
rm -f "$work"/worker*.txt
pids=()
for ((id = 0; id < jobs; ++id)); do
    worker "$id" &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid" || { echo "mutate.sh: a worker failed"; exit 1; }
done

cat "$work"/worker*.txt | sort -t$'\t' -k2,2n >"$work/results.txt"
grep '^survived' "$work/results.txt" >"$work/survivors.txt" || true
for status in killed survived unchanged stillborn; do
    printf '%s: %d\n' "$status" "$(grep -c "^$status" "$work/results.txt" || true)"
done
# Where the tests kill no mutant, the mutants did not reach what they ran.
[ -n "${MUTATE_ONLY:-}" ] || grep -q '^killed' "$work/results.txt" ||
    { echo "mutate.sh: no mutant was killed: the tests did not run the changed code"; exit 1; }
# A mutant whose object file could not be found was not tried.
! grep '^lost' "$work/results.txt" || { echo "mutate.sh: these mutants' object files were not found"; exit 1; }
echo "survivors: $work/survivors.txt"

# A change as the list of known survivors names it: its file, and its line
# before and after, each without the indent, tab-separated.
keys() {
    perl -ne 'chomp; my @f = split /\t/; next unless @f == 6; my ($file) = $f[2] =~ /^(.*):\d+$/;
        for (@f[3, 5]) { s/^\s+|\s+$//g } print "$file\t$f[3]\t$f[5]\n"' "$@" | LC_ALL=C sort
}
known=tests/output/survivors.txt
sed -e '/^#/d' -e '/^$/d' "$known" | LC_ALL=C sort >"$work/known.txt"
keys "$work/survivors.txt" >"$work/survived.keys"
keys "$work/results.txt" >"$work/tried.keys"
# Where only some mutants ran, only what they tried is held against the list.
LC_ALL=C comm -12 "$work/known.txt" "$work/tried.keys" >"$work/known.tried"
[ -n "${MUTATE_ONLY:-}" ] || cp "$work/known.txt" "$work/known.tried"
LC_ALL=C comm -23 "$work/survived.keys" "$work/known.txt" >"$work/new.txt"
LC_ALL=C comm -13 "$work/survived.keys" "$work/known.tried" >"$work/gone.txt"
if [ -s "$work/new.txt" ] || [ -s "$work/gone.txt" ]; then
    [ ! -s "$work/new.txt" ] || { echo "survivors that $known does not list:"; cat "$work/new.txt"; }
    [ ! -s "$work/gone.txt" ] || { echo "changes that $known lists, which no longer survive or are no longer made:"; cat "$work/gone.txt"; }
    exit 1
fi
echo "the survivors are those that $known lists"
