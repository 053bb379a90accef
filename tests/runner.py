"""The one runner of every run that a test makes: it starts a program (one of
the build's, a copy of a claim, or the probe) under a named condition, and
reports exactly how the run went, or fails it and says why.

A condition names the arguments and the standard streams: standard input an
open pipe that nobody writes to (as a terminal that nobody types at), the
null device, or closed; standard output a pipe, the full device, or closed;
standard error always a pipe of its own. Each run has a deadline and a bound
on what it may write to each stream, and a grace after it ends for what it
started to end too: a run that outlives its deadline, writes past the bound
or leaves anything running fails, and all of it is ended. A run that ends
reports both streams' bytes and its ending: an exit status, or a signal by
its number and name.

On POSIX every run has a supervisor of its own, this file run as a program
(runner.py --supervise), which the test process waits for. The supervisor
sets SIGCHLD to its default (ignored, the system would reap the program
itself and leave no status to wait for), the core file limit to 0, and on
Linux makes itself the subreaper of what it starts; it starts the program in
a session of its own, with every signal at its default and none blocked, and
with the streams set up and nothing else open; it waits for the program to
end, or for the deadline, or for the test process to ask for an end (it
closes a pipe: as it does when it dies); and it ends the program's process
group, and on Linux also whatever the run left that left the group, which as
the subreaper it adopts. The test process itself adopts nothing, so that no
build or service that it starts is taken for a run's.

On Windows the condition can only be set up from inside Windows: the
supervisor (or, on Windows itself, the test process) starts the project's
launcher (tests/launcher_windows.cpp), which starts the program with the
streams given or closed, in a job object, with no error dialog, and writes
how it ended to a report file.

Run as a program: runner.py --supervise <settings as JSON>, by the runner alone.
"""

import json
import os
import signal
import sys
import time

# How long one run may take, how much it may write to each stream, and how
# long what it started may outlive it, ending by itself (a sanitizer's
# symbolizer, whose input the program's end closed; wine's processes, which
# end a moment after the launcher has seen them end). No program comes near
# the deadline or the bound: each writes a few bytes, and the slowest run
# on any target, under wine or qemu, ends within a second.
DEADLINE = 30.0
BOUND = 1024 * 1024
GRACE = 5.0
# How much longer than the deadline the test process waits for a supervisor
# that must end the run itself.
OVERTIME = 20.0

INPUTS = ("silent", "null", "closed")
OUTPUTS = ("pipe", "full", "closed")


class Condition:
    """Arguments and standard streams: input silent, null or closed; output
    pipe, full or closed."""

    def __init__(self, name, args=(), input="null", output="pipe"):
        if input not in INPUTS or output not in OUTPUTS:
            raise ValueError(f"no condition has input {input} and output {output}")
        self.name = name
        self.args = list(args)
        self.input = input
        self.output = output

    def __repr__(self):
        return self.name


# Arguments that a careless command line would split, join or unquote.
SOME_ARGUMENTS = ["--help", "-", "7", "two words", 'say "hi"', "back\\slash\\", "", "end"]

CONDITIONS = [
    Condition("no_arguments"),
    Condition("arguments_given", SOME_ARGUMENTS),
    Condition("standard_input_open", input="silent"),
    Condition("standard_input_closed", input="closed"),
    Condition("standard_output_closed", output="closed"),
    Condition("standard_output_full", output="full"),
]

# What a transcript shows: a program run from a terminal that nobody types at.
TERMINAL = Condition("terminal", input="silent")


class Ending:
    """How a run ended: ("exit", status) or ("signal", number)."""

    def __init__(self, kind, number):
        self.kind = kind
        self.number = number

    @property
    def name(self):
        """The signal's name, SIGABRT, where the system knows it."""
        if self.kind != "signal":
            return None
        try:
            return signal.Signals(self.number).name
        except ValueError:
            return None

    def __eq__(self, other):
        return isinstance(other, Ending) and (self.kind, self.number) == (other.kind, other.number)

    def __repr__(self):
        """exit 3, or signal 6 (SIGABRT)."""
        if self.kind == "exit":
            return f"exit {self.number}"
        return f"signal {self.number} ({self.name or 'no name here'})"

    def words(self):
        """exit 3, or signal SIGABRT: as tests/claims/terminate.txt writes an ending."""
        if self.kind == "exit":
            return f"exit {self.number}"
        return f"signal {self.name or self.number}"


def exits(status):
    return Ending("exit", status)


def dies(number):
    return Ending("signal", number)


class Outcome:
    def __init__(self, out, err, ending):
        self.out = out
        self.err = err
        self.ending = ending

    def __repr__(self):
        return f"Outcome({self.out!r}, {self.err!r}, {self.ending!r})"


class RunFailed(Exception):
    """A run that cannot be told as an outcome: it could not start, outlived
    its deadline, wrote past the bound, or left something running."""


class CannotExpress(Exception):
    """A condition that this target has no way to set up: the full device on
    Windows and macOS."""


def stopped_late(program, deadline):
    return f"{program} did not end within {round(deadline * 1000)} ms, and was killed"


def stopped_flooding(program, stream, bound=BOUND):
    return f"{program} wrote more than {bound} bytes to {stream}, and was killed"


def left_running(program):
    return f"{program} ended, and left processes that it started running: they were ended"


def not_started(program, why):
    return f"{program} could not be started: {why}"


# -- What differs by system ----------------------------------------------------

def default_sigchld():
    """Ignored, SIGCHLD would have the system reap a child itself, and a wait
    would find no status: Python then reports 0 for a child that aborted."""
    if hasattr(signal, "SIGCHLD"):
        signal.signal(signal.SIGCHLD, signal.SIG_DFL)


def no_core_files():
    """No run's ending depends on the caller's core file limit: with one,
    Debian 12's qemu writes a core file and does not say which signal ended
    the program."""
    import resource
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


PR_SET_CHILD_SUBREAPER = 36


def become_subreaper():
    """On Linux, what a run leaves behind comes to the supervisor, whatever
    session or group it made for itself, rather than to the system's first
    process: there the supervisor sees it and ends it."""
    if not sys.platform.startswith("linux"):
        return
    import ctypes
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, ctypes.c_ulong(1), ctypes.c_ulong(0), ctypes.c_ulong(0),
                  ctypes.c_ulong(0)) != 0:
        error = ctypes.get_errno()
        raise OSError(error, f"prctl(PR_SET_CHILD_SUBREAPER): {os.strerror(error)}")


def above_2(fd):
    """The descriptor moved to 3 or above, not inherited: a process started
    with 0, 1 or 2 closed gets those first, where a program's streams go."""
    if fd > 2:
        return fd
    import fcntl
    moved = fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 3)
    os.close(fd)
    return moved


def make_pipe():
    read, write = os.pipe()
    return above_2(read), above_2(write)


# -- The supervisor ------------------------------------------------------------

def children():
    """The supervisor's children, on Linux: all that a run left comes to it."""
    if not sys.platform.startswith("linux"):
        return []
    with open(f"/proc/self/task/{os.getpid()}/children", encoding="ascii") as f:
        return [int(pid) for pid in f.read().split()]


def reap():
    """Reaps each child that has ended; False when none is left, ended or not."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return False
        if pid == 0:
            return True


def end_group(group):
    """Ends every process of the program's group, the program among them."""
    try:
        os.killpg(group, signal.SIGKILL)
    except ProcessLookupError:
        pass


def anything_left(group):
    """Whether anything of the run is still there once the program has been
    reaped: on Linux any child of the supervisor, which adopts all that the
    run left; elsewhere any process of the program's group."""
    if reap():
        return True
    if sys.platform.startswith("linux"):
        return False
    try:
        os.killpg(group, 0)
    except ProcessLookupError:
        return False
    return True


def end_all(group, until):
    """Ends the group, then each process that left it, each with its own
    group, until nothing of the run is left; False where something is left
    at the time given. A process of the group that is still there is not
    ended one by one, as ending the group is what ends it: where that fails,
    what is left is then ended one by one, and the run fails."""
    end_group(group)
    while anything_left(group):
        if time.monotonic() >= until:
            end_each(time.monotonic() + GRACE)
            return False
        for child in children():
            try:
                own = os.getpgid(child)
                if own == group:
                    continue
                if own == child:
                    os.killpg(child, signal.SIGKILL)
                else:
                    os.kill(child, signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.005)
    return True


def end_each(until):
    """Ends each child, whatever its group, until none is left or the time given."""
    while reap() and time.monotonic() < until:
        for child in children():
            try:
                os.kill(child, signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.005)


def spawn(settings):
    """Starts the program: in a session of its own, every signal at its
    default and none blocked, its streams as the condition names, and no
    other descriptor of the supervisor's."""
    actions = []
    read, silent = None, None
    if settings["input"] == "silent":
        read, silent = make_pipe()
        actions.append((os.POSIX_SPAWN_DUP2, read, 0))
    elif settings["input"] == "null":
        actions.append((os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0))
    else:
        actions.append((os.POSIX_SPAWN_CLOSE, 0))
    if settings["output"] == "pipe":
        actions.append((os.POSIX_SPAWN_DUP2, settings["out"], 1))
    elif settings["output"] == "full":
        actions.append((os.POSIX_SPAWN_OPEN, 1, "/dev/full", os.O_WRONLY, 0))
    else:
        actions.append((os.POSIX_SPAWN_CLOSE, 1))
    actions.append((os.POSIX_SPAWN_DUP2, settings["err"], 2))
    for fd in (settings["out"], settings["err"], settings["stop"], 1, 2):
        if fd >= 0:
            os.set_inheritable(fd, False)
    for fd in settings["keep"]:
        os.set_inheritable(fd, True)
    every = signal.valid_signals() - {signal.SIGKILL, signal.SIGSTOP}
    command = settings["command"]
    try:
        pid = os.posix_spawnp(command[0], command, settings["env"], file_actions=actions, setsid=True,
                              setsigmask=(), setsigdef=every)
    finally:
        if read is not None:
            os.close(read)
    return pid, silent


def supervise(settings):
    """Runs one program as the settings say, and returns the report."""
    default_sigchld()
    no_core_files()
    become_subreaper()
    start = time.monotonic()
    try:
        pid, silent = spawn(settings)
    except OSError as error:
        return {"unstarted": os.strerror(error.errno) if error.errno else str(error)}
    for fd in (settings["out"], settings["err"]):
        if fd >= 0:
            os.close(fd)
    stop = settings["stop"]
    deadline = start + settings["deadline"]
    import select
    status = None
    why = None
    pause = 0.001
    while status is None:
        done, code = os.waitpid(pid, os.WNOHANG)
        if done == pid:
            status = code
            break
        now = time.monotonic()
        if now >= deadline:
            why = "late"
            break
        if select.select([stop], [], [], min(pause, deadline - now))[0]:
            why = "stopped"
            break
        pause = min(2 * pause, 0.01)
    report = {}
    if why:
        report[why] = True
        ended = end_all(pid, time.monotonic() + GRACE)
    else:
        report["ending"] = (["signal", os.WTERMSIG(status)] if os.WIFSIGNALED(status)
                            else ["exit", os.WEXITSTATUS(status)])
        # What is left must end within the grace, and within the deadline.
        grace = min(time.monotonic() + settings["grace"], deadline)
        while anything_left(pid) and time.monotonic() < grace:
            if select.select([stop], [], [], 0.005)[0]:
                break
        # Where nothing is left the program's group is not signalled: the
        # program reaped, its number may already be another's.
        ended = True
        if anything_left(pid):
            report["late" if time.monotonic() >= deadline else "left"] = True
            ended = end_all(pid, time.monotonic() + GRACE)
    if silent is not None:
        os.close(silent)
    if not ended:
        report["unended"] = True
    return report


def supervisor_main(text):
    settings = json.loads(text)
    try:
        report = supervise(settings)
    except OSError as error:
        report = {"error": str(error)}
    sys.stdout.write(json.dumps(report) + "\n")
    sys.stdout.flush()


# -- The test process's side ---------------------------------------------------

class Target:
    """How a program of a build is started: through the target's emulator,
    where it has one (qemu-user, or wine), and for Windows through the
    project's launcher."""

    def __init__(self, emulator=(), launcher=None, windows=False):
        self.emulator = list(emulator)
        self.launcher = launcher
        self.windows = windows

    @classmethod
    def of_build(cls, path):
        """The target that the build describes in its runner settings
        (tests/CMakeLists.txt writes them)."""
        with open(path, encoding="utf-8") as f:
            found = json.load(f)
        return cls(found["emulator"], found["launcher"] or None, found["windows"])

    def can_express(self, condition):
        if condition.output == "full":
            return not self.windows and os.path.exists("/dev/full")
        return True

    def line_end(self):
        """What a newline becomes in a text-mode stream."""
        return "\r\n" if self.windows else "\n"

    def written(self, text):
        """The bytes that a program writes for the text."""
        return text.replace("\n", self.line_end()).encode("ascii", "surrogateescape")

    def run(self, program, condition=TERMINAL, **options):
        """Runs a program of the build: see run()."""
        if not self.can_express(condition):
            raise CannotExpress(f"this target cannot give a program {condition.name}")
        if not self.windows:
            return run(self.emulator + [program] + condition.args, condition, name=program, **options)
        return self.launch(program, condition, **options)

    def launch(self, program, condition, deadline=DEADLINE, grace=GRACE, **options):
        """Through the launcher, which sets up the condition itself and
        writes the ending to a report file."""
        if not self.launcher:
            raise RunFailed("this build has no launcher for Windows")
        import tempfile
        handle, report = tempfile.mkstemp(prefix="runner-", suffix=".txt")
        os.close(handle)
        try:
            path = report if os.name == "nt" else "Z:" + report.replace("/", "\\")
            words = [self.launcher, path, condition.input, condition.output, str(round(deadline * 1000)),
                     str(round(grace * 1000)), program] + condition.args
            # The launcher's own streams: the pipes; it gives the program what
            # the condition names.
            outer = Condition(condition.name, input="null", output="pipe")
            done = run(self.emulator + words, outer, deadline=deadline + OVERTIME, grace=grace, name=program,
                       **options)
            with open(report, encoding="ascii") as f:
                said = f.read()
        finally:
            os.remove(report)
        return launched(program, deadline, said, done)


def launched(program, deadline, said, done):
    """The outcome that the launcher's report tells."""
    words = said.split()
    if done.ending != exits(0) or not words:
        raise RunFailed(f"the launcher of {program} did not report how the run ended, and ended with "
                        f"{done.ending!r}: {said!r}\n{done.err.decode('ascii', 'replace')}")
    if words[0] == "exit" and len(words) == 2 and words[1].isdigit():
        return Outcome(done.out, done.err, exits(int(words[1])))
    if words == ["late"]:
        raise RunFailed(stopped_late(program, deadline))
    if words == ["left"]:
        raise RunFailed(left_running(program))
    if words[0] == "unstarted" and len(words) == 2:
        raise RunFailed(not_started(program, f"error {words[1]}"))
    raise RunFailed(f"the launcher of {program} failed: {said.strip()}")


def run(command, condition=TERMINAL, deadline=DEADLINE, bound=BOUND, grace=GRACE, env=None, keep=(), name=None):
    """Runs the command under the condition (its arguments are the command's
    own) and returns its Outcome, or raises RunFailed, which names the
    program by name, else by the command's first word. keep: descriptors of
    this process that the program is given as well."""
    if not command:
        raise RunFailed("no command to run")
    program = name or command[0]
    if os.name == "nt":
        return run_windows(command, program, deadline, bound)
    default_sigchld()
    out_read, out_write = make_pipe() if condition.output == "pipe" else (-1, -1)
    err_read, err_write = make_pipe()
    stop_read, stop_write = make_pipe()
    settings = {"command": command, "input": condition.input, "output": condition.output, "out": out_write,
                "err": err_write, "stop": stop_read, "keep": list(keep), "deadline": deadline, "grace": grace,
                "env": dict(os.environ if env is None else env)}
    import subprocess
    try:
        passed = [fd for fd in (out_write, err_write, stop_read) if fd >= 0] + list(keep)
        # The supervisor's own standard input is this process's, whatever it
        # is: the program gets only what its condition names.
        supervisor = subprocess.Popen([sys.executable, "-S", "-E", "-B", os.path.abspath(__file__), "--supervise",
                                       json.dumps(settings)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                      pass_fds=passed, start_new_session=True)
    except BaseException:
        for fd in (out_read, out_write, err_read, err_write, stop_read, stop_write):
            if fd >= 0:
                os.close(fd)
        raise
    try:
        for fd in (out_write, err_write, stop_read):
            if fd >= 0:
                os.close(fd)
        streams = {"standard output": out_read, "standard error": err_read}
        got, flooded, late = watch(supervisor, streams, bound, time.monotonic() + deadline + grace + OVERTIME,
                                   stop_write)
        stop_write = -1
    finally:
        if stop_write >= 0:
            os.close(stop_write)
        for fd in (out_read, err_read):
            if fd >= 0:
                os.close(fd)
        if supervisor.poll() is None:
            supervisor.kill()
            supervisor.wait(timeout=60)
    said = got.get("report", b"").decode("utf-8", "replace")
    if late:
        raise RunFailed(f"the supervisor of {program} did not end within "
                        f"{round(deadline + grace + OVERTIME)} s, and was killed:\n{said}")
    report = read_report(program, said)
    if "unstarted" in report:
        raise RunFailed(not_started(program, report["unstarted"]))
    if "error" in report:
        raise RunFailed(f"the supervisor of {program} failed: {report['error']}")
    if "unended" in report:
        raise RunFailed(f"{program} left processes that could not be ended")
    if report.get("late"):
        raise RunFailed(stopped_late(program, deadline))
    if flooded:
        raise RunFailed(stopped_flooding(program, flooded, bound))
    if report.get("left") or got.get("open"):
        raise RunFailed(left_running(program))
    if "ending" not in report:
        raise RunFailed(f"the supervisor of {program} ended the run, and nothing asked it to")
    kind, number = report["ending"]
    return Outcome(got["standard output"], got["standard error"], Ending(kind, number))


def read_report(program, said):
    lines = said.strip().split("\n")
    try:
        report = json.loads(lines[-1])
        if not isinstance(report, dict):
            raise ValueError("not an object")
    except ValueError:
        raise RunFailed(f"the supervisor of {program} ended with status {said!r}, and did not report") from None
    if set(report) - {"ending", "late", "stopped", "left", "unended", "unstarted", "error"} or (
            not report.keys() & {"ending", "late", "stopped", "unstarted", "error"}):
        raise RunFailed(f"the supervisor of {program} reported what no run gives: {said}")
    return report


def watch(supervisor, streams, bound, until, stop):
    """Reads both pipes and the supervisor's report to their ends, unless a
    stream passes the bound (the supervisor is then asked to end the run,
    and the stream's name returned) or the supervisor does not end in time.
    Returns what was read, the stream flooded, and whether it was late."""
    import selectors
    got = {name: b"" for name in streams}
    got["report"] = b""
    names = {fd: name for name, fd in streams.items() if fd >= 0}
    names[supervisor.stdout.fileno()] = "report"
    flooded = None
    with selectors.DefaultSelector() as selector:
        for fd in names:
            selector.register(fd, selectors.EVENT_READ)
        # After the report's end, the pipes have had the grace: what still
        # holds one is something of the run that nothing ended.
        report_ended = None
        while names:
            now = time.monotonic()
            if now >= until:
                os.close(stop)
                return got, flooded, True
            if report_ended is not None and now >= report_ended + GRACE:
                got["open"] = True
                break
            for key, _ in selector.select(min(until - now, 0.5)):
                fd = key.fd
                chunk = os.read(fd, 65536)
                if not chunk:
                    selector.unregister(fd)
                    if names.pop(fd) == "report":
                        report_ended = time.monotonic()
                    continue
                name = names[fd]
                got[name] += chunk
                if name != "report" and len(got[name]) > bound:
                    flooded = name
                    # The run is ended now; the pipes are read no further.
                    os.close(stop)
                    stop = -1
                    for other in [f for f, n in names.items() if n != "report"]:
                        selector.unregister(other)
                        del names[other]
                    break
    if stop >= 0:
        os.close(stop)
    supervisor.wait(timeout=max(until - time.monotonic(), 1))
    return got, flooded, False


def run_windows(command, program, deadline, bound):
    """On Windows itself the command is the launcher's, which ends what it
    started: both pipes are read on threads of their own, within the bound."""
    import subprocess
    import threading
    try:
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    except OSError as error:
        raise RunFailed(not_started(program, error.strerror or str(error))) from None
    got = {}
    flooded = []

    def drain(name, pipe):
        data = b""
        while True:
            chunk = pipe.read(65536)
            if not chunk:
                break
            data += chunk
            if len(data) > bound:
                flooded.append(name)
                process.kill()
                break
        got[name] = data

    readers = [threading.Thread(target=drain, args=(name, pipe)) for name, pipe in
               (("standard output", process.stdout), ("standard error", process.stderr))]
    for reader in readers:
        reader.start()
    try:
        status = process.wait(timeout=deadline)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise RunFailed(stopped_late(program, deadline)) from None
    finally:
        for reader in readers:
            reader.join(timeout=60)
        process.stdout.close()
        process.stderr.close()
    if flooded:
        raise RunFailed(stopped_flooding(program, flooded[0], bound))
    return Outcome(got["standard output"], got["standard error"], exits(status & 0xFFFFFFFF))


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] != "--supervise":
        sys.exit(__doc__)
    supervisor_main(sys.argv[2])
