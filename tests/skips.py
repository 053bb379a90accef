"""skips.py <build directory> <configuration> <ctest> <status>: CTest reads a
skip from a test binary's status alone, and from no text that a test prints,
and no property of a test makes CTest report other than what it ran.

Each test of the build has only properties that PROPERTIES lists, each
with a value that it takes: none that turns a test off (DISABLED), turns its
result over (WILL_FAIL), or reads its result from the text that it prints
(PASS_, FAIL_ and SKIP_REGULAR_EXPRESSION), nor any this does not know.
Every test that runs a GoogleTest binary, or a test of the runner's
(tests/output/runner_test.py, output_test.py), skips on <status>, the one
that test_main and those scripts give where every test that ran skipped as
allowed, and nothing else. Then the same
properties are shown at work, on tests of their own that CTest runs: one
that prints GoogleTest's skip marker and fails must fail, on either stream,
one that prints it and passes must pass, and one that ends with the status
must skip; and tests with each property that turns a result, listed as the
build's are, must be rejected.
"""

import json
import os
import re
import subprocess
import sys
import tempfile

MARKER = "[  SKIPPED ] no value"


def names(value):
    return isinstance(value, list) and all(isinstance(item, str) and item for item in value)


# The properties that a test of the build may have, each with what its value
# must be (status is the skip status): a test runs where it is, for as long
# as it may, after the tests it needs, with the environment that it names,
# and a long one may be started first (COST).
PROPERTIES = {
    "WORKING_DIRECTORY": lambda value, status: isinstance(value, str) and os.path.isabs(value),
    "TIMEOUT": lambda value, status: isinstance(value, (int, float)) and 0 < value <= 1200,
    "COST": lambda value, status: isinstance(value, (int, float)) and value >= 0,
    "DEPENDS": lambda value, status: names(value),
    "FIXTURES_SETUP": lambda value, status: value == ["built"],
    "FIXTURES_REQUIRED": lambda value, status: value == ["built"],
    "RESOURCE_LOCK": lambda value, status: value == ["build_tree"],
    "ENVIRONMENT": lambda value, status: names(value) and all(item.startswith("LSAN_OPTIONS=") for item in value),
    "SKIP_RETURN_CODE": lambda value, status: value == int(status),
}


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def unknown_property(test, status):
    """What is wrong with the test's properties, or None."""
    for name, value in properties(test).items():
        if name not in PROPERTIES:
            return f"{test['name']} has the property {name}, which is none that a test of the build may have " \
                   f"({', '.join(PROPERTIES)})"
        if not PROPERTIES[name](value, status):
            return f"{test['name']} has the property {name} with the value {value!r}, which it does not take"
    return None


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
        fault = unknown_property(test, status)
        if fault:
            return fault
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
    fault = planted(ctest, config, status)
    if fault:
        return fault
    print(f"{len(tests)} tests, {gtests} of them GoogleTest's and {runs} the runner's: a skip is a status, and "
          f"no text; each property is one that this knows")
    return None


def planted(ctest, config, status):
    """Tests with each property that turns what CTest reports, and with
    values that the known ones do not take, listed by ctest as the build's
    are, must each be rejected, naming the property."""
    plants = {
        "DISABLED": "TRUE", "WILL_FAIL": "TRUE", "PASS_REGULAR_EXPRESSION": "passed",
        "FAIL_REGULAR_EXPRESSION": "failed", "SKIP_REGULAR_EXPRESSION": "skipped", "REQUIRED_FILES": "/nonexistent",
        "SKIP_RETURN_CODE": "0", "ENVIRONMENT": "PATH=/nonexistent", "FIXTURES_REQUIRED": "other",
    }
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "CTestTestfile.cmake"), "w") as f:
            for n, (name, value) in enumerate(plants.items()):
                f.write(f'add_test(array_max.output.{n} "{sys.executable.replace(chr(92), "/")}" -c "pass")\n'
                        f'set_tests_properties(array_max.output.{n} PROPERTIES {name} "{value}")\n')
        try:
            tests = {test["name"]: test for test in listed(directory, config, ctest)}
        except RuntimeError as error:
            return str(error)
    for n, name in enumerate(plants):
        test = tests.get(f"array_max.output.{n}")
        fault = unknown_property(test, status) if test else None
        if fault is None or name not in fault:
            return f"a test with the property {name} {plants[name]} was not rejected: {fault}"
    return None


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    fault = main(*sys.argv[1:])
    if fault:
        print(fault, file=sys.stderr)
        sys.exit(1)
