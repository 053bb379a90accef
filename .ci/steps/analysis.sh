# shellcheck shell=bash
# Steps that read the code: the static analysers and the layout check.

# program_sources [<root>]: sets sources, each program's one file, under
# <root> where it is given.
program_sources() {
    read_programs
    sources=()
    local name
    for name in "${programs[@]}"; do
        sources+=("${1:+$1/}$name/$name.cpp")
    done
}

step_tidy() {
    # .clang-tidy names its checks, so a newer clang-tidy runs no check that
    # the older one lacks.
    # The sources in the presets clone, whose test build's compile commands
    # name them there.
    local build tidy
    need_configured test
    build=$(preset_build test)
    program_sources "${build%/build/test}"
    for tidy in clang-tidy clang-tidy-19; do
        say "$tidy ($("$tidy" --version | sed -n 's/.*LLVM version //p'))"
        # Its count of warnings it kept quiet in system headers goes to standard error.
        "$tidy" -p "$build" --quiet "${sources[@]}" 2> >(grep -v "warnings generated" >&2)
    done
}

step_cppcheck() {
    program_sources
    local source
    for source in "${sources[@]}"; do
        cppcheck --enable=warning,performance,portability --std=c++11 --error-exitcode=1 --quiet \
            --suppressions-list=.ci/cppcheck.supp "$source"
    done
}

step_format() {
    local files
    files=$(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' | wc -l)
    number "C++ files" "$files"
    [ "$files" -gt 0 ] || { echo "no C++ file to check"; exit 1; }
    git ls-files -z --cached --others --exclude-standard '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
    echo "$files files are formatted"
}
