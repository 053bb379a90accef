# shellcheck shell=bash
# The hosted CI's workflows, checked here: GitHub Actions cannot run on this
# machine, so the workflows are linted: they hold only what the lint knows,
# run .ci/run's jobs and the documents' hosted blocks through the reader,
# and CI's shell, in the workflows and under .ci/, passes shellcheck.

# lint_workflows <root>: .ci/workflows.cjs on the workflows and the documents
# under <root>.
lint_workflows() {
    node .ci/workflows.cjs build/npm/node_modules "$1"
}

# Usage: shellcheck_ci <root>. Runs shellcheck on .ci/run, following each file
# it sources (-x) and reporting in them too (-a), so that the names they share
# resolve. Every shell file under .ci/ must be one of those, or it would go
# unchecked.
shellcheck_ci() {
    (
        cd "$1"
        local file unsourced=0
        while IFS= read -r -d '' file; do
            [[ $file == *.sh || $(head -n 1 "$file") =~ ^#!.*[/\ ](ba)?sh( |$) ]] || continue
            [ "$file" = .ci/run ] || grep -qx "source $file" .ci/run ||
                { echo "$file is a shell file that .ci/run does not source"; unsourced=1; }
        done < <(find .ci -type f -print0)
        [ $unsourced = 0 ] || exit 1
        shellcheck --norc -x -a .ci/run
    )
}

# copy_for_plant <name>: a copy of what the lints read, in build/planted/<name>.
copy_for_plant() {
    local copy=build/planted/$1
    rm -rf "$copy"
    mkdir -p "$copy/.github"
    cp -r .github/workflows "$copy/.github/"
    cp -r .ci README.md BUILDING.md HACKING.md "$copy/"
}

# plant <name> <lint> <file> <sed script> <what the lint must say>...: the
# lint (lint_workflows or shellcheck_ci) must fail a copy with the sed
# script's fault planted in <file>, with status 1, and say each of those.
plant() {
    local name=$1 lint=$2 file=$3 script=$4 copy=build/planted/$1 status=0 caught
    shift 4
    copy_for_plant "$name"
    sed -i -e "$script" "$copy/$file"
    ! cmp -s "$file" "$copy/$file" || { echo "$name: the fault was not planted in $file"; exit 1; }
    "$lint" "$copy" >"$copy.log" 2>&1 || status=$?
    for caught in "$@"; do
        if [ $status != 1 ] || ! grep -qF -- "$caught" "$copy.log"; then
            cat "$copy.log"
            echo "$name: $lint ended with status $status, and must fail with 1 saying: $caught"
            exit 1
        fi
    done
    echo "caught: $name"
}

step_workflows() {
    local workflows=(.github/workflows/*.yml) name
    [ -f "${workflows[0]}" ] || { echo "no workflow in .github/workflows"; exit 1; }

    # The tools at the versions, and with the integrity hashes, of the lockfile.
    mkdir -p build/npm
    cp .ci/package.json .ci/package-lock.json build/npm/
    npm ci --prefix build/npm --ignore-scripts --no-audit --no-fund --loglevel=error

    say "the workflows, against what the lint knows"
    lint_workflows .
    say "shellcheck $(shellcheck --version | sed -n 's/^version: //p') on .ci/run and the files it sources"
    shellcheck_ci .
    echo "shellcheck: no findings"
    say "action-validator and actionlint"
    for name in "${workflows[@]}"; do
        build/npm/node_modules/.bin/action-validator "$name"
        echo "action-validator: $name is valid"
    done
    node .ci/actionlint.cjs build/npm/node_modules "${workflows[@]}"

    # A planted fault must fail each check: else one that reads nothing would pass.
    say "planted faults"
    local linux=.github/workflows/linux.yml macos=.github/workflows/macos.yml windows=.github/workflows/windows.yml
    plant warnings-off-macos lint_workflows "$macos" 's/WARNINGS_AS_ERRORS: "ON"/WARNINGS_AS_ERRORS: "OFF"/' \
        'macos.yml, env: WARNINGS_AS_ERRORS is "OFF", which is none of "ON"'
    plant warnings-off-windows lint_workflows "$windows" 's/WARNINGS_AS_ERRORS: "ON"/WARNINGS_AS_ERRORS: "OFF"/' \
        'windows.yml, env: WARNINGS_AS_ERRORS is "OFF", which is none of "ON"'
    plant clang-cl-in-pwsh lint_workflows "$windows" '/^  clang-cl:$/,/^  presets:$/s/shell: cmd$/shell: pwsh/' \
        "a bat block, from pwsh: a step that runs a block runs in the block's shell, cmd"
    plant two-cmd-lines lint_workflows "$windows" \
        's/^        run: python tests\\claims\\claims.py run msvc$/        run: |\n          %VCPKG_ROOT%\\vcpkg install gtest\n          python tests\\claims\\claims.py run msvc/' \
        "a cmd script of 2 lines: cmd ends a script with the status of its last line" \
        'runs "%VCPKG_ROOT%\vcpkg install gtest", a line of BUILDING.md:'
    plant copied lint_workflows "$windows" \
        's/^        run: python tests\\claims\\claims.py run msvc$/        run: cmake --build build --config Debug/' \
        'runs "cmake --build build --config Debug", a line of BUILDING.md:' "is run by no job there through the documents' reader"
    plant heredoc lint_workflows "$macos" \
        "s/^        run: python3 tests\/claims\/claims.py run macos$/        run: |\n          cat <<'EOF'\n          brew install cmake ninja googletest\n          EOF/" \
        'runs "brew install cmake ninja googletest", a line of BUILDING.md:'
    plant no-such-block lint_workflows "$windows" 's/claims.py run clang-cl$/claims.py run clang-cll/' \
        "no block of the documents has id=clang-cll"
    plant another-system lint_workflows "$macos" 's/claims.py run macos$/claims.py run msvc/' \
        "a block marked platform=windows, on macos" "is run by no job there through the documents' reader"
    plant continue lint_workflows "$linux" '/name: safe.directory$/a\        continue-on-error: true' \
        "(safe.directory): continue-on-error is no key that these workflows use"
    plant a-step-if lint_workflows "$linux" '/name: safe.directory$/a\        if: failure()' \
        "(safe.directory): if is no key that these workflows use"
    plant release lint_workflows "$linux" 's/debian: \[bookworm, trixie\]/debian: [bookworm]/' \
        'matrix.debian is ["bookworm"], not ["bookworm","trixie"]'
    # shellcheck disable=SC2016 # the workflow's own $ and ${{ }}
    plant jobs-written-out lint_workflows "$linux" 's/^        job: \${{ fromJSON(needs.jobs.outputs.jobs) }}$/        job: [setup, presets]/' \
        'matrix.job is ["setup","presets"], not "${{ fromJSON(needs.jobs.outputs.jobs) }}"'
    # shellcheck disable=SC2016 # the workflow's own $ and ${{ }}
    plant a-step-of-its-own lint_workflows "$linux" 's/^        run: bash .ci\/run --job "\$JOB"$/&\n      - run: bash .ci\/run presets/' \
        'runs .ci/run otherwise than'
    plant no-list lint_workflows "$linux" 's/^        id: list$/        id: lists/' \
        'id is "lists", not "list"' 'the job it needs runs no step id=list'
    # shellcheck disable=SC2016 # the workflow's own $ and ${{ }}
    plant no-job-run lint_workflows "$linux" 's/^        run: bash .ci\/run --job "\$JOB"$/        run: echo "$JOB"/' \
        'no step runs "bash .ci/run --job "$JOB"" with JOB'
    # shellcheck disable=SC2016 # the sed script's $, for no shell to expand
    plant unquoted lint_workflows "$linux" 's/"\$GITHUB_WORKSPACE"/$GITHUB_WORKSPACE/' \
        "(safe.directory): shellcheck" "SC2086"
    # shellcheck disable=SC2016
    plant unquoted-ci shellcheck_ci .ci/steps/presets.sh '/^step_dashboard() {$/a\    echo $CI' \
        "In .ci/steps/presets.sh line" "SC2086"
    # What the lint does not model fails it, whatever it would change.
    plant paths lint_workflows "$linux" 's/^    branches: \[main\]$/&\n    paths: [no-such-path]/; s/^  pull_request:$/&\n    paths: [no-such-path]/' \
        'linux.yml: on is {"push":{"branches":["main"],"paths":["no-such-path"]},"pull_request":{"paths":["no-such-path"]}}'
    # shellcheck disable=SC2016 # the shell's {0}, for GitHub to fill in
    plant true-shell lint_workflows "$linux" 's/^permissions:$/defaults:\n  run:\n    shell: bash -c true {0}\n&/' \
        "linux.yml: defaults is no key that these workflows use"
    plant rem-shell lint_workflows "$windows" '0,/^        shell: cmd$/s//        shell: cmd \/c rem {0}/' \
        "windows.yml: job msvc: defaults is not a run: shell: of bash or cmd"
    plant ref lint_workflows "$linux" '0,/^          persist-credentials: false$/s//&\n          ref: main/' \
        'linux.yml: job jobs, step 1 (actions/checkout@v5.0.0): with is {"persist-credentials":false,"ref":"main"}'
    plant gate lint_workflows "$linux" 's/^  ci:$/  gate:\n    name: gate\n    runs-on: ubuntu-24.04\n    timeout-minutes: 5\n    if: false\n    steps:\n      - run: "true"\n&/; s/^    needs: jobs$/    needs: gate/' \
        "linux.yml: job gate: if is no key" "linux.yml: job ci: the job it needs runs no step id=list"

    mkdir -p build/planted
    sed 's/runs-on: ubuntu-24.04/runs-on: ${{ matrix.nosuch }}/' "$linux" >build/planted/linux.yml
    ! cmp -s "$linux" build/planted/linux.yml || { echo "the fault was not planted"; exit 1; }
    if node .ci/actionlint.cjs build/npm/node_modules build/planted/linux.yml >build/planted/actionlint.log; then
        cat build/planted/actionlint.log
        echo "actionlint passed a workflow that uses an undefined matrix.nosuch"
        exit 1
    fi
    grep -q 'nosuch' build/planted/actionlint.log || { cat build/planted/actionlint.log; echo "actionlint did not name matrix.nosuch"; exit 1; }
    sed 's/^jobs:/jobz:/' "$linux" >build/planted/schema.yml
    if build/npm/node_modules/.bin/action-validator build/planted/schema.yml >build/planted/validator.log 2>&1 ||
        ! grep -q "'jobz' is not allowed" build/planted/validator.log; then
        cat build/planted/validator.log
        echo "action-validator did not fail a workflow whose jobs are misnamed, naming them"
        exit 1
    fi
    echo "caught: an undefined matrix value (actionlint), misnamed jobs (action-validator)"
}

# cmd_run <dir> <script> <status> <what it must print> <what it must not>: the
# script run by wine's cmd in <dir> ends with <status> (wine gives a Windows
# status's low byte), printing the one and not the other.
cmd_run() {
    local dir=$1 script=$2 expected=$3 present=$4 absent=$5 status=0
    (cd "$dir" && timeout 120 "${wine[@]}" cmd /d /c "$script") >"$dir/$script.log" 2>&1 </dev/null || status=$?
    if [ "$status" != "$expected" ] || ! grep -qF -- "$present" "$dir/$script.log" ||
        grep -qF -- "$absent" "$dir/$script.log"; then
        cat "$dir/$script.log"
        echo "$script under wine's cmd: exit status $status (expected $expected), printing '$present' and not '$absent'"
        exit 1
    fi
    echo "$script: exit status $status, and '$present'"
}

step_cmd() {
    # The Windows jobs run BUILDING's bat blocks through the reader's script
    # (claims.py run), which no runner has run; wine's cmd is the nearest
    # stand-in here. A block of lines that pass, and blocks whose first line
    # ends with 3, and with -1073740791 (0xC0000409, as __fastfail ends a
    # program), in a document of their own.
    local dir=$PWD/build/cmd name
    rm -rf "$dir"
    mkdir -p "$dir/documents"
    printf '%s\n' '```bat platform=windows id=passes' 'cmd /c exit 0' 'cmd /c echo passed' '```' '' \
        '```bat platform=windows id=three' 'cmd /c exit 3' 'cmd /c echo after' '```' '' \
        '```bat platform=windows id=negative' 'cmd /c exit -1073740791' 'cmd /c echo after' '```' \
        >"$dir/documents/BUILDING.md"
    printf '# README\n' >"$dir/documents/README.md"
    printf '# HACKING\n' >"$dir/documents/HACKING.md"
    for name in passes three negative; do
        python3 tests/claims/claims.py script "$name" --root "$dir/documents" >"$dir/$name.cmd"
    done
    # "if errorlevel 1" in place of the reader's check, which it must not be.
    sed 's/^@if %ERRORLEVEL% neq 0 /@if errorlevel 1 /' "$dir/negative.cmd" >"$dir/errorlevel.cmd"
    ! cmp -s "$dir/negative.cmd" "$dir/errorlevel.cmd" || { echo "the check was not replaced"; exit 1; }
    # As the windows preset runs wine: a prefix and a server of its own, held up around the runs.
    wine=(env -u WINEPATH WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=" WINEPREFIX="$dir/wine"
        XDG_RUNTIME_DIR="$dir/wine-runtime" sh "$PWD/cmake/toolchains/wine-run.sh" /usr/lib/wine/wineserver
        /usr/lib/wine/wine64)
    "${wine[@]}" --hold
    trap '"${wine[@]}" --release' EXIT
    cmd_run "$dir" passes.cmd 0 passed "ended with status"
    cmd_run "$dir" three.cmd 3 "BUILDING.md:6: line 1 ended with status 3" after
    cmd_run "$dir" negative.cmd 9 "BUILDING.md:11: line 1 ended with status -1073740791" after
    cmd_run "$dir" errorlevel.cmd 0 after "ended with status"
    echo "so \"if errorlevel 1\" would have gone on past the negative status, which the reader's check stops at"
}
