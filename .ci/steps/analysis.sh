# shellcheck shell=bash
# Steps that read the code: the static analysers and the layout check.

# sources: sets sources, each program's one file.
program_sources() {
    read_programs
    sources=()
    local name
    for name in "${programs[@]}"; do
        sources+=("$name/$name.cpp")
    done
}

ci_step tidy "base tidy" "clang-tidy, the release's own and clang-tidy 19, which must agree and find nothing"
step_tidy() {
    # .clang-tidy names its checks, so a newer clang-tidy runs no check that
    # the older one lacks.
    [ -f build/test/compile_commands.json ] || cmake --preset test >/dev/null
    program_sources
    local tidy
    for tidy in clang-tidy clang-tidy-19; do
        say "$tidy ($("$tidy" --version | sed -n 's/.*LLVM version //p'))"
        # Its count of warnings it kept quiet in system headers goes to standard error.
        "$tidy" -p build/test --quiet "${sources[@]}" 2> >(grep -v "warnings generated" >&2)
    done
}

ci_step cppcheck "base cppcheck" "cppcheck, which must find nothing"
step_cppcheck() {
    program_sources
    local source
    for source in "${sources[@]}"; do
        cppcheck --enable=warning,performance,portability --std=c++11 --error-exitcode=1 --quiet \
            --suppressions-list=.ci/cppcheck.supp "$source"
    done
}

ci_step format "format" "clang-format --dry-run --Werror on every C++ file, tracked or not yet"
step_format() {
    local files
    files=$(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' | wc -l)
    number "C++ files" "$files"
    [ "$files" -gt 0 ] || { echo "no C++ file to check"; exit 1; }
    git ls-files -z --cached --others --exclude-standard '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
    echo "$files files are formatted"
}
