"""The runner's own tests (tests/runner.py), each a run of the probe
(harness_probe.cpp), started as the build's programs are.

  runner_test.py <settings> [<test>...]   runs those tests, or all of them
  runner_test.py --list <system> <windows ON|OFF>
                                          the tests for such a target, each
                                          as ctest names it and as unittest
                                          does
  runner_test.py <settings> --plant <name>
                                          the runner with that fault planted
                                          must fail the test that names it

<settings> is the file that tests/output/CMakeLists.txt writes for the
build. A test skips only where ALLOWED_SKIPS says, and then the process
ends with SKIPPED, which CTest reads as a skip; any other skip fails. The
report goes to standard output, or where that is closed to standard error.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RUNNER = os.path.join(os.path.dirname(HERE), "runner.py")
# The planted runner's directory comes first, where a plant's test gives one.
if len(sys.argv) > 3 and sys.argv[2] == "--runner":
    sys.path.insert(0, sys.argv[3])
    del sys.argv[2:4]
sys.path.append(os.path.dirname(HERE))
import runner  # noqa: E402
from runner import Condition, RunFailed, dies, exits  # noqa: E402

# What the process ends with where every test that ran skipped as allowed.
SKIPPED = 77
NO_DEV_FULL = "this target has no full device"
ALLOWED_SKIPS = {NO_DEV_FULL}

SETTINGS = {}
TARGET = runner.Target()
LINUX = sys.platform.startswith("linux")


def probe(*steps, condition=runner.TERMINAL, **options):
    """The probe's run, carrying out the steps (see harness_probe.cpp)."""
    condition = Condition(condition.name, ["--do"] + list(steps), condition.input, condition.output)
    return TARGET.run(SETTINGS["probe"], condition, **options)


def write(stream, data):
    """The step that writes these bytes to the stream, out or err."""
    return [stream, data.hex()]


def text(data):
    return TARGET.written(data)


def every_byte():
    return bytes(range(256))


class SilentInput:
    """While it stands, this process's own standard input is an open pipe
    that nothing writes to: a program given it, rather than what its
    condition names, would find its input open."""

    def __enter__(self):
        if os.name == "nt":
            # The launcher is given the null device; it makes the program's input.
            return self
        try:
            self.saved = os.dup(0)
        except OSError:
            self.saved = None
        self.read, self.write = runner.make_pipe()
        os.dup2(self.read, 0)
        return self

    def __exit__(self, *_):
        if os.name == "nt":
            return
        if self.saved is None:
            os.close(0)
        else:
            os.dup2(self.saved, 0)
            os.close(self.saved)
        os.close(self.read)
        os.close(self.write)


class Witness:
    """Its write end, given to a run, is held by every process that the run
    starts: ended() tells whether each has ended, waiting for the last until
    the deadline. Windows itself passes a program no descriptor: there the
    launcher's job alone tells."""

    def __init__(self):
        self.read, self.end = runner.make_pipe() if os.name == "posix" else os.pipe()
        self.number = self.end

    def ended(self, deadline):
        if self.end >= 0:
            os.close(self.end)
            self.end = -1
        if os.name == "nt":
            return True
        import select
        return bool(select.select([self.read], [], [], deadline)[0]) and os.read(self.read, 1) == b""

    def close(self):
        self.ended(0)
        os.close(self.read)


class CoreFiles:
    """While it stands, this process's core file limit is not 0, where its
    hard limit lets it be: only the runner's then makes a run's 0."""

    def __enter__(self):
        if os.name == "posix":
            import resource
            self.limits = resource.getrlimit(resource.RLIMIT_CORE)
            resource.setrlimit(resource.RLIMIT_CORE, (min(1 << 20, self.limits[1]), self.limits[1]))
        return self

    def __exit__(self, *_):
        if os.name == "posix":
            import resource
            resource.setrlimit(resource.RLIMIT_CORE, self.limits)


class Signals:
    """While it stands, this process ignores SIGUSR2 and blocks SIGUSR1."""

    def __enter__(self):
        if os.name == "posix":
            self.ignored = signal.signal(signal.SIGUSR2, signal.SIG_IGN)
            signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1})
        return self

    def __exit__(self, *_):
        if os.name == "posix":
            signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGUSR1})
            signal.signal(signal.SIGUSR2, self.ignored)


def no_child_left():
    """Whether this process has no child: the runner waits for its
    supervisor, and nothing else comes to it. On Windows the launcher's job
    holds all that a run starts."""
    if os.name == "nt":
        return True
    try:
        os.waitpid(-1, os.WNOHANG)
    except ChildProcessError:
        return True
    return False


def open_descriptors():
    found = []
    for fd in range(1024):
        try:
            os.fstat(fd)
        except OSError:
            continue
        found.append(fd)
    return found


# -- Conditions: the probe reports what it got --------------------------------

def report(condition, kept=()):
    lines = [f"argument [{arg}]\n" for arg in condition.args]
    lines.append({"closed": "input: closed\n", "silent": "input: open, and nothing to read\n",
                  "null": "input: end of file\n"}[condition.input])
    lines.append({"pipe": "output: written\n", "closed": "output: closed\n",
                  "full": "output: full\n"}[condition.output])
    if TARGET.windows:
        # SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX,
        # which Windows passes on from the launcher; wine, Debian 12's and 13's, passes on none.
        lines.append("error mode: 0\n" if TARGET.emulator else "error mode: 32771\n")
    else:
        descriptors = " ".join(str(fd) for fd in kept) or "none"
        lines += [f"descriptors above 2: {descriptors}\n", "session: its own\n", "core file limit: 0\n",
                  "signals ignored: none\n", "signals blocked: none\n"]
    return "".join(lines)


class ConditionTest(unittest.TestCase):
    """Each condition, as the probe reports it. This process's own standard
    input is an open, silent pipe meanwhile, so that only what the runner
    sets up gives the probe what its condition names; its core file limit is
    not 0, so that only the runner's makes it so; and it ignores SIGPIPE (as
    Python does) and SIGUSR2 and blocks SIGUSR1, so that only the runner
    puts every signal at its default and none blocked."""

    def check(self, condition):
        if not TARGET.can_express(condition):
            self.skipTest(NO_DEV_FULL)
        witness = Witness()
        try:
            with SilentInput(), CoreFiles(), Signals():
                done = TARGET.run(SETTINGS["probe"], condition, keep=[witness.end])
        finally:
            witness.close()
        kept = [] if TARGET.windows else [witness.number]
        self.assertEqual(done.err.decode("ascii", "replace"),
                         text(report(condition, kept)).decode("ascii"))
        self.assertEqual(done.out, text("probe\n") if condition.output == "pipe" else b"")
        self.assertEqual(done.ending, exits(0))


# -- Endings: each way a run can go, reported exactly ---------------------------

class Row:
    def __init__(self, name, steps, out, err, ending):
        self.name = name
        self.steps = steps
        self.out = out
        self.err = err
        self.ending = ending


def row_exits(name, steps, out, err, status):
    return Row(name, steps, out, err, exits(status))


def row_dies(name, steps, out, err, number):
    return Row(name, steps, out, err, dies(number))


def refuses(name, steps, why):
    """A probe that cannot read its steps says why, and ends with status 2."""
    return Row(name, steps, b"", f"probe: {why}\n".encode(), exits(2))


CLOSE_BOTH = ["close", "out", "close", "err"]
BOUND = runner.BOUND

ENDINGS = [
    row_exits("exits_0_writing_nothing", ["exit", "0"], b"", b"", 0),
    row_exits("exits_1", write("out", b"one\n") + ["exit", "1"], b"one\n", b"", 1),
    row_exits("exits_3", write("err", b"three\n") + ["exit", "3"], b"", b"three\n", 3),
    row_exits("exits_255", ["exit", "255"], b"", b"", 255),
    row_exits("does_nothing", [], b"", b"", 0),
    row_exits("ends_after_its_last_step", write("out", b"last"), b"last", b"", 0),
    row_exits("writes_no_newline", write("out", b"no end") + write("err", b"none"), b"no end", b"none", 0),
    row_exits("writes_every_byte", write("out", every_byte()) + write("err", every_byte()), every_byte(),
              every_byte(), 0),
    row_exits("writes_the_bound_to_standard_output", ["fill", "out", str(BOUND)], b"x" * BOUND, b"", 0),
    row_exits("writes_the_bound_to_standard_error", ["fill", "err", str(BOUND)], b"", b"x" * BOUND, 0),
    row_exits("closes_standard_output_early_and_goes_on",
              write("out", b"early") + ["close", "out", "sleep", "200"] + write("err", b"late"), b"early", b"late", 0),
    # Still running when both pipes have ended: only waiting for it tells how it ends.
    row_exits("closes_both_pipes_and_keeps_running",
              write("out", b"o") + write("err", b"e") + CLOSE_BOTH + ["sleep", "1000", "exit", "3"], b"o", b"e", 3),
    row_dies("dies_by_SIGABRT", write("out", b"before") + write("err", b"abort\n") + ["die", "ABRT"], b"before",
             b"abort\n", signal.SIGABRT),
    row_dies("dies_by_SIGSEGV", write("err", b"segv") + ["die", "SEGV"], b"", b"segv", signal.SIGSEGV),
    # Windows' Python has no SIGKILL, and the row is not run there (POSIX_ONLY).
    row_dies("dies_by_SIGKILL", write("out", b"kill") + ["die", "KILL"], b"kill", b"", getattr(signal, "SIGKILL", 9)),
    refuses("refuses_an_unknown_step", ["bogus"], "no step named 'bogus'"),
    refuses("refuses_a_step_without_its_word", ["exit"], "a step lacks a word"),
    refuses("refuses_an_unknown_stream", ["close", "in"], "no stream named 'in'"),
    refuses("refuses_an_unknown_signal", ["die", "HUP"], "no signal named 'HUP' here"),
    refuses("refuses_a_number_with_more", ["exit", "3x"], "'3x' is not a number"),
    refuses("refuses_an_empty_number", ["sleep", ""], "'' is not a number"),
    refuses("refuses_a_number_out_of_range", ["sleep", "99999999999999999999999"],
            "'99999999999999999999999' is not a number"),
    refuses("refuses_a_digit_that_is_not_hex", ["out", "6g"], "'6g' is not hex"),
    refuses("refuses_a_half_byte", ["out", "616"], "'616' is not hex"),
    refuses("refuses_a_number_in_another_base", ["exit", "0x3"], "'0x3' is not a number"),
    refuses("fails_to_write_to_a_stream_it_closed", ["close", "out", "out", "6869"], "a write failed"),
    # What it reads is at its end at once.
    row_exits("reads_standard_input_to_its_end", ["read", "exit", "3"], b"", b"", 3),
]


def emulator_says(number):
    """What the emulator adds to a run that a signal ends. qemu reports a
    signal that dumps core, with the host C library's name for it, and then
    kills itself with it; SIGKILL it cannot catch. For riscv64 it writes no
    core file, and says nothing."""
    emulator = os.path.basename(TARGET.emulator[0]) if TARGET.emulator else ""
    names = {signal.SIGABRT: "Aborted", signal.SIGSEGV: "Segmentation fault"}
    if not emulator.startswith("qemu-") or emulator == "qemu-riscv64" or number not in names:
        return b""
    return f"qemu: uncaught target signal {number} ({names[number]}) - core dumped\n".encode()


class EndingTest(unittest.TestCase):
    def check(self, row):
        done = probe(*row.steps, condition=Condition("reported", input="null"))
        self.assertEqual(done.out, row.out)
        if row.ending.kind == "exit":
            self.assertEqual(done.err, row.err)
            self.assertEqual(done.ending, row.ending)
        elif TARGET.windows:
            # Windows has no signals that end a process: raise() ends it as abort() does.
            self.assertEqual(done.err, row.err)
            self.assertEqual(done.ending, exits(3))
        else:
            self.assertEqual(done.err, row.err + emulator_says(row.ending.number))
            self.assertEqual(done.ending, row.ending)
            name = signal.Signals(row.ending.number).name
            self.assertEqual(repr(done.ending), f"signal {row.ending.number} ({name})")
        self.assertTrue(no_child_left())


# -- How the runner fails a run, and ends all of it ------------------------------

class RunCase(unittest.TestCase):
    def expect_failure(self, message, *steps, **options):
        with self.assertRaises(RunFailed) as failed:
            probe(*steps, **options)
        self.assertEqual(str(failed.exception), message)
        self.assertTrue(no_child_left())

    def expect_late(self, *steps, deadline, **options):
        """Stopped at its deadline: it fails within a bound of it, and after it."""
        start = time.monotonic()
        self.expect_failure(runner.stopped_late(self.program(), deadline), *steps, deadline=deadline, **options)
        took = time.monotonic() - start
        self.assertGreaterEqual(took, deadline)
        self.assertLess(took, deadline + 10)

    def program(self):
        """What a failure names."""
        return SETTINGS["probe"]

    def witness(self):
        witness = Witness()
        self.addCleanup(witness.close)
        return witness


class RunTest(RunCase):
    def test_fails_when_the_program_cannot_be_started(self):
        missing = "C:\\nonexistent\\program.exe" if TARGET.windows else "/nonexistent/program"
        with self.assertRaises(RunFailed) as failed:
            TARGET.run(missing) if TARGET.windows else runner.run([missing])
        self.assertRegex(str(failed.exception), "^" + re.escape(missing) + " could not be started: ")
        self.assertTrue(no_child_left())

    def test_fails_when_given_nothing_to_run(self):
        with self.assertRaises(RunFailed) as failed:
            runner.run([])
        self.assertEqual(str(failed.exception), "no command to run")

    def test_fails_and_kills_a_program_that_outlives_its_deadline(self):
        self.expect_late(*write("out", b"started"), "hang", deadline=0.5)

    def test_fails_a_program_that_waits_for_input(self):
        """Where its input is held open, as a terminal's is, it waits."""
        self.expect_late("read", "exit", "0", deadline=0.5, condition=runner.TERMINAL)

    def test_fails_and_kills_all_that_a_program_started(self):
        """It can end only at its deadline, and only when all that the probe
        started is killed with it does nothing of the run outlive it."""
        witness = self.witness()
        self.expect_late("grandchild", "60000", "exit", "0", deadline=1, keep=[witness.end])
        self.assertTrue(witness.ended(10))

    def test_fails_and_ends_what_a_run_that_ended_left_running(self):
        """A grandchild that holds no pipe, and would outlive the run by a minute."""
        witness = self.witness()
        self.expect_failure(runner.left_running(self.program()), *CLOSE_BOTH, "grandchild", "60000", "exit", "3",
                            keep=[witness.end])
        self.assertTrue(witness.ended(10))

    def test_waits_within_its_grace_for_what_a_run_left(self):
        """What ends within the grace is no failure: the witness shows the
        grandchild, which outlives the program, ended before the run did."""
        witness = self.witness()
        done = probe(*CLOSE_BOTH, "grandchild", "200", "exit", "3", grace=10, keep=[witness.end])
        self.assertEqual(done.ending, exits(3))
        self.assertTrue(witness.ended(0))
        self.assertTrue(no_child_left())

    def test_fails_and_kills_a_program_that_floods_its_output(self):
        for stream, name in (("out", "standard output"), ("err", "standard error")):
            with self.subTest(stream):
                self.expect_failure(runner.stopped_flooding(self.program(), name), "flood", stream)

    def test_leaves_no_descriptor_open(self):
        """On every path: a run that ends by itself, one that floods, one
        stopped at its deadline and one that cannot start."""
        before = open_descriptors()
        for steps in (["exit", "0"], ["flood", "err"], ["hang"]):
            try:
                probe(*steps, deadline=2)
            except RunFailed:
                pass
            self.assertEqual(open_descriptors(), before, steps)
        with self.assertRaises(RunFailed):
            runner.run(["/nonexistent/program"])
        self.assertEqual(open_descriptors(), before)

    def test_sees_a_child_that_left_the_session(self):
        """On Linux the supervisor adopts what leaves the program's session,
        and ends it: a child that closed its streams, and would sleep a
        few seconds. Where it is not adopted, it ends by itself within seconds,
        past the grace."""
        witness = self.witness()
        self.addCleanup(witness.ended, 10)
        self.expect_failure(runner.left_running(self.program()), "escape", "5000", "exit", "0", keep=[witness.end],
                            grace=0.5)
        self.assertTrue(witness.ended(2))

    def test_reports_each_ending_with_sigchld_ignored(self):
        """This process may start with SIGCHLD ignored, as a script, a service
        or an IDE may start it: each ending is still reported as it was."""
        before = signal.signal(signal.SIGCHLD, signal.SIG_IGN)
        self.addCleanup(signal.signal, signal.SIGCHLD, before)
        self.assertEqual(probe("exit", "3").ending, exits(3))
        self.assertEqual(probe("die", "ABRT").ending, dies(signal.SIGABRT))


class FaultTest(RunCase):
    """Faults of a run that the runner must catch, each planted in the probe's steps."""

    def test_one_byte_beyond_the_bound(self):
        """Exactly the bound passes (writes_the_bound_to_standard_output); a byte more is a flood."""
        with self.assertRaises(RunFailed) as failed:
            probe("fill", "out", str(BOUND + 1))
        self.assertEqual(str(failed.exception), runner.stopped_flooding(self.program(), "standard output"))

    def test_closes_its_pipes_and_outlives_its_deadline(self):
        """Its pipes have ended, so the run waits for the process alone."""
        self.expect_late(*CLOSE_BOTH, "hang", deadline=0.5)


# -- Faults planted in the runner, which its tests must catch -------------------

class Plant:
    def __init__(self, name, find, put, test, caught, where):
        self.name = name
        self.find = find
        self.put = put
        self.test = test
        self.caught = caught
        self.where = where  # posix or linux


PLANTS = [
    Plant("input_left_to_the_child",
          "        actions.append((os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0))\n", "        pass\n",
          "ConditionTest.test_no_arguments", "input: open, and nothing to read", "posix"),
    Plant("no_subreaper", "    become_subreaper()\n    start = time.monotonic()\n", "    start = time.monotonic()\n",
          "RunTest.test_sees_a_child_that_left_the_session", "AssertionError: RunFailed not raised", "linux"),
    Plant("group_not_ended", "        os.killpg(group, signal.SIGKILL)\n", "        pass\n",
          "RunTest.test_fails_and_kills_all_that_a_program_started", "left processes that could not be ended",
          "posix"),
    Plant("sigchld_left_ignored", "        signal.signal(signal.SIGCHLD, signal.SIG_DFL)\n", "        pass\n",
          "RunTest.test_reports_each_ending_with_sigchld_ignored", "No child processes", "posix"),
]


def plant(name):
    """Runs the plant's test against a copy of the runner with the fault
    planted; None where it fails, saying what the plant names, else why not."""
    found = [p for p in PLANTS if p.name == name]
    if not found:
        return f"no plant named {name}"
    fault = found[0]
    with open(RUNNER, encoding="utf-8") as f:
        source = f.read()
    if source.count(fault.find) != 1:
        return f"tests/runner.py holds what the plant {name} replaces {source.count(fault.find)} times, not once"
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "runner.py"), "w", encoding="utf-8") as f:
            f.write(source.replace(fault.find, fault.put))
        done = subprocess.run([sys.executable, "-B", os.path.abspath(__file__), SETTINGS["path"], "--runner", directory,
                               fault.test], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    said = done.stdout.decode("utf-8", "replace")
    print(said)
    if done.returncode == 0:
        return f"{fault.test} passed with the fault {name} planted in the runner"
    if fault.caught not in said:
        return f"{fault.test} failed with the fault {name} planted, but without saying: {fault.caught}"
    print(f"caught, as \"{fault.caught}\"")
    return None


# -- The tests, by name --------------------------------------------------------

for condition in runner.CONDITIONS:
    setattr(ConditionTest, "test_" + condition.name, lambda self, c=condition: self.check(c))
for row in ENDINGS:
    setattr(EndingTest, "test_" + row.name, lambda self, r=row: self.check(r))

# What ctest calls each class's tests.
GROUPS = {"ConditionTest": "condition", "EndingTest": "ending", "RunTest": "run", "FaultTest": "fault"}
# Where a test can run: those that need signals or a subreaper.
POSIX_ONLY = {"EndingTest.test_dies_by_SIGKILL", "RunTest.test_reports_each_ending_with_sigchld_ignored"}
LINUX_ONLY = {"RunTest.test_sees_a_child_that_left_the_session"}


def listed(system, windows):
    tests = []
    for name, group in GROUPS.items():
        for method in sorted(m for m in dir(globals()[name]) if m.startswith("test_")):
            test = f"{name}.{method}"
            if (windows and test in POSIX_ONLY | LINUX_ONLY) or (system != "Linux" and test in LINUX_ONLY):
                continue
            tests.append((f"runner.{group}.{method[len('test_'):]}", test))
    for p in PLANTS:
        if not windows and (p.where == "posix" or system == "Linux"):
            tests.append((f"runner.fault.{p.name}", "--plant " + p.name))
    return tests


class Result(unittest.TextTestResult):
    def addSkip(self, test, reason):
        if reason in ALLOWED_SKIPS:
            super().addSkip(test, reason)
        else:
            self.addFailure(test, (AssertionError, AssertionError(f"skipped, but it can run here and must: {reason}"),
                                   None))


def main(argv):
    if len(argv) == 3 and argv[0] == "--list":
        for name, test in listed(argv[1], argv[2] == "ON"):
            print(name, test)
        return 0
    if not argv or argv[0].startswith("-"):
        sys.exit(__doc__)
    with open(argv[0], encoding="utf-8") as f:
        SETTINGS.update(json.load(f))
    SETTINGS["path"] = argv[0]
    global TARGET
    TARGET = runner.Target(**SETTINGS["target"])
    if len(argv) == 3 and argv[1] == "--plant":
        fault = plant(argv[2])
        if fault:
            print(fault, file=sys.stderr)
            return 1
        return 0
    loader = unittest.TestLoader()
    if argv[1:]:
        suite = loader.loadTestsFromNames(argv[1:], sys.modules[__name__])
    else:
        suite = unittest.TestSuite(loader.loadTestsFromTestCase(globals()[name]) for name in GROUPS)
    stream = sys.stdout or sys.stderr or open(os.devnull, "w", encoding="ascii")
    result = unittest.TextTestRunner(stream=stream, resultclass=Result, verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    if result.testsRun == 0:
        print("no test was selected to run", file=sys.stderr)
        return 1
    if len(result.skipped) == result.testsRun:
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
