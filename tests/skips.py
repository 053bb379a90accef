"""skips.py <build directory> <configuration> <ctest> <status>: CTest reads a
skip from a test binary's status alone, and from no text that a test prints.

No test of the build has a pattern of text that makes its result a skip,
and every test that runs a GoogleTest binary, or a test of the runner's
(tests/output/runner_test.py, output_test.py), skips on <status>, the one
that test_main and those scripts give where every test that ran skipped as
allowed, and nothing else. Then the same
properties are shown at work, on tests of their own that CTest runs: one
that prints GoogleTest's skip marker and fails must fail, on either stream,
one that prints it and passes must pass, and one that ends with the status
must skip.
"""

import json
import os
import re
import subprocess
import sys
import tempfile

MARKER = "[  SKIPPED ] no value"


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def listed(build, config, ctest):
    """The tests of the build, as ctest reads them: through a directory of
    its own that holds the build's, so that what ctest runs around the
    build's tests (its CTestCustom.cmake) does not run."""
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "CTestTestfile.cmake"), "w") as f:
            f.write(f"subdirs([==[{os.path.abspath(build)}]==])\n")
        done = subprocess.run([ctest, "--test-dir", directory, "-C", config, "--show-only=json-v1"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    if done.returncode != 0:
        raise RuntimeError(f"ctest could not list the tests of {build}:\n{done.stderr.decode(errors='replace')}")
    return json.loads(done.stdout)["tests"]


def main(build, config, ctest, status):
    try:
        tests = listed(build, config, ctest)
    except RuntimeError as error:
        return str(error)
    gtests = 0
    runs = 0
    for test in tests:
        found = properties(test)
        if "SKIP_REGULAR_EXPRESSION" in found:
            return f"{test['name']} has a pattern of text that makes its result a skip: " \
                   f"{found['SKIP_REGULAR_EXPRESSION']}"
        # Its command may start with the target's emulator, or Python.
        words = [os.path.basename(word) for word in test.get("command", [])]
        gtest = any(re.search(r"_test(\.exe)?$", word) for word in words)
        run = any(word in ("runner_test.py", "output_test.py") for word in words)
        gtests += gtest
        runs += run
        if (gtest or run) and found.get("SKIP_RETURN_CODE") != int(status):
            return f"{test['name']} skips on status {found.get('SKIP_RETURN_CODE')}, not {status}"
    if gtests == 0 or runs == 0:
        return f"no test of {build} runs a GoogleTest binary ({gtests}), or the runner's tests ({runs})"

    with tempfile.TemporaryDirectory() as directory:
        python = sys.executable.replace("\\", "/")
        cases = {
            "prints_and_fails": ("Failed", f"print({MARKER!r}); raise SystemExit(1)"),
            "prints_to_standard_error_and_fails": ("Failed", f"import sys; sys.stderr.write({MARKER!r}); "
                                                             "raise SystemExit(1)"),
            "prints_and_passes": ("Passed", f"print({MARKER!r})"),
            "ends_with_the_status": ("Skipped", f"raise SystemExit({status})"),
        }
        with open(os.path.join(directory, "CTestTestfile.cmake"), "w") as f:
            for name, (_, code) in cases.items():
                f.write(f'add_test({name} "{python}" -c "{code}")\n'
                        f"set_tests_properties({name} PROPERTIES SKIP_RETURN_CODE {status})\n")
        ran = subprocess.run([ctest, "--test-dir", directory], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             timeout=600)
        output = ran.stdout.decode(errors="replace")
    for name, (result, _) in cases.items():
        line = re.search(rf"Test +#[0-9]+: {name} \.+ *\**(Passed|Failed|Skipped)", output)
        if not line:
            return f"ctest did not run {name}:\n{output}"
        if line.group(1) != result:
            return f"with these properties, a test that {name.replace('_', ' ')} is reported {line.group(1)}, " \
                   f"not {result}:\n{output}"
    print(f"{len(tests)} tests, {gtests} of them GoogleTest's and {runs} the runner's: a skip is a status, and no text")
    return None


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    fault = main(*sys.argv[1:])
    if fault:
        print(fault, file=sys.stderr)
        sys.exit(1)
