// Running a program on a POSIX system: fork and exec with pipes, poll to read
// them, and SIGKILL for a run past its deadline or bound. Only POSIX code
// belongs here; what every system shares is in run_program.cpp.
#include "run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

const char *lineEnd() { return "\n"; }

bool haveDevFull() { return access("/dev/full", W_OK) == 0; }

const char *startCall() { return "execv"; }

const char *missingProgram() { return "/nonexistent/program"; }

bool signalsEnd() { return true; }

const char *reapCall() { return "waitpid"; }

const char *stopCall() { return "kill"; }

// Reaps a zombie, where it finds one.
bool anyChildLeft() { return waitpid(-1, nullptr, WNOHANG) != -1; }

const char *injectedError(Failure failure) {
    return std::strerror(failure == Failure::Interrupted ? EINTR : EIO);
}

std::vector<std::uintptr_t> openDescriptors() {
    std::vector<std::uintptr_t> open;
    for (int fd = 0; fd < 1024; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) {
            open.push_back(static_cast<std::uintptr_t>(fd));
        }
    }
    return open;
}

// Those that this process would pass on to any program it starts, whatever
// the harness does: the probe reports the same.
std::string inheritedDescriptors() {
    std::string list;
    for (int fd = 3; fd < 1024; ++fd) {
        // Open, and not closed on exec.
        if (fcntl(fd, F_GETFD) == 0) {
            list += " " + std::to_string(fd);
        }
    }
    return list.empty() ? " none" : list;
}

namespace {

enum Index {
    Sigaction,
    MakePipe,
    Fcntl,
    Fork,
    Setpgid,
    Setrlimit,
    Open,
    Dup2,
    Execv,
    Poll,
    Read,
    Waitpid,
    Kill
};

// Makes the call, unless a test has this use fail: then it fails as the call
// itself does, with -1 and errno.
template <typename Make>
auto through(Index index, Make make) -> decltype(make()) {
    Call &call = systemCalls[index];
    const Failure failure = failureOf(call.name, call.uses);
    if (failure == Failure::None) {
        return make();
    }
    errno = failure == Failure::Interrupted ? EINTR : EIO;
    return -1;
}

}  // namespace

// The table, one entry for each Index, in its order.
Call systemCalls[] = {
    {"sigaction", false, {}},
    {"pipe", false, {}},
    {"fcntl", false, {}},
    {"fork", false, {}},
    {"setpgid", false, {}},
    {"setrlimit", false, {}},
    {"open", false, {}},
    {"dup2", false, {}},
    {"execv", false, {}},
    {"poll", true, {}},
    {"read", true, {}},
    {"waitpid", true, {}},
    {"kill", false, {}},
};
const std::size_t systemCallCount = sizeof systemCalls / sizeof systemCalls[0];

namespace {

using Clock = std::chrono::steady_clock;

// Closes a descriptor when it goes out of scope, on every path.
class Descriptor {
public:
    Descriptor() = default;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { reset(); }

    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Both ends close on exec, so the child keeps only the copies it makes.
struct Pipe {
    Descriptor read;
    Descriptor write;
};

// Each end is moved to 3 or above: pipe() hands out the lowest free
// descriptors, and in a test process started with 0, 1 or 2 closed, an end
// there would be overwritten when the child sets up its own streams.
bool makePipe(Pipe &made) {
    int ends[2];
    if (through(MakePipe, [&] { return pipe(ends); }) != 0) {
        ADD_FAILURE() << "pipe failed: " << std::strerror(errno);
        return false;
    }
    Descriptor low[2];
    low[0].reset(ends[0]);
    low[1].reset(ends[1]);
    Descriptor *moved[] = {&made.read, &made.write};
    for (int i = 0; i < 2; ++i) {
        const int fd = through(Fcntl, [&] { return fcntl(ends[i], F_DUPFD_CLOEXEC, 3); });
        if (fd < 0) {
            ADD_FAILURE() << "fcntl failed: " << std::strerror(errno);
            return false;
        }
        moved[i]->reset(fd);
    }
    return true;
}

// What a child whose set-up or exec failed sends back before it ends.
struct ChildFailure {
    char call[16];
    int error;
};

[[noreturn]] void childFails(int report, const char *call) {
    ChildFailure failure = {};
    std::strncpy(failure.call, call, sizeof failure.call - 1);
    failure.error = errno;
    (void)!write(report, &failure, sizeof failure);
    _exit(127);
}

// In the child: makes descriptor to a copy of from.
void moveTo(int from, int to, int report) {
    if (through(Dup2, [&] { return dup2(from, to); }) < 0) {
        childFails(report, "dup2");
    }
}

// In the child: points fd at path, or reports the failure. The file is opened
// inheritable, as it may land on fd itself when fd is closed.
void pointAt(int fd, const char *path, int flags, int report) {
    const int opened = through(Open, [&] { return open(path, flags); });
    if (opened < 0) {
        childFails(report, "open");
    }
    if (opened != fd) {
        moveTo(opened, fd, report);
        close(opened);
    }
}

// In the child: makes a process group of its own, so that whatever the
// program starts is killed with it; lets it write no core file, whatever
// the test process's limit, so that no run's end depends on that (qemu 7.2
// with a limit writes one, and says nothing of the signal); sets up the
// standard streams; and starts the program. It allocates nothing: argv is
// made before the fork. Pipe ends are 3 or above, so no step here
// overwrites one that a later step needs.
[[noreturn]] void startChild(char *const argv[], Input input, Output output, int inPipe, int outPipe,
                             int errPipe, int report) {
    if (through(Setpgid, [] { return setpgid(0, 0); }) != 0) {
        childFails(report, "setpgid");
    }
    const rlimit noCore = {0, 0};
    if (through(Setrlimit, [&] { return setrlimit(RLIMIT_CORE, &noCore); }) != 0) {
        childFails(report, "setrlimit");
    }
    moveTo(errPipe, STDERR_FILENO, report);
    if (output == Output::Pipe) {
        moveTo(outPipe, STDOUT_FILENO, report);
    } else if (output == Output::Full) {
        pointAt(STDOUT_FILENO, "/dev/full", O_WRONLY, report);
    } else {
        close(STDOUT_FILENO);
    }
    if (input == Input::Closed) {
        close(STDIN_FILENO);
    } else if (input == Input::Open) {
        moveTo(inPipe, STDIN_FILENO, report);
    } else {
        pointAt(STDIN_FILENO, "/dev/null", O_RDONLY, report);
    }
    through(Execv, [&] { return execv(argv[0], argv); });
    childFails(report, "execv");
}

bool reapGroup(pid_t group, int flags);

// Kills and reaps the child on every path that has not seen it end, and
// kills all that it started, so that no run leaves a process behind, running
// or a zombie.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child() {
        if (pid_ > 0) {
            stop();
        }
    }

    enum class Wait { Ended, Late, Failed };

    // Waits for the child to end, until the deadline.
    Wait wait(Clock::time_point deadline, int &status) {
        int pause = 1;
        for (;;) {
            const pid_t waited = through(Waitpid, [&] { return waitpid(pid_, &status, WNOHANG); });
            if (waited == pid_) {
                pid_ = -1;
                return Wait::Ended;
            }
            if (waited < 0 && errno != EINTR) {
                ADD_FAILURE() << "waitpid failed: " << std::strerror(errno);
                return Wait::Failed;
            }
            if (Clock::now() >= deadline) {
                return Wait::Late;
            }
            if (through(Poll, [&] { return poll(nullptr, 0, pause); }) < 0 && errno != EINTR) {
                ADD_FAILURE() << "poll failed: " << std::strerror(errno);
                return Wait::Failed;
            }
            pause = pause < 32 ? 2 * pause : pause;
        }
    }

private:
    // The child first, which then can start nothing more; then its group,
    // which is gone (ESRCH) where the child had not yet made it, and so had
    // started nothing either.
    void stop() {
        if (through(Kill, [&] { return kill(pid_, SIGKILL); }) != 0) {
            ADD_FAILURE() << "kill failed: " << std::strerror(errno);
        }
        if (through(Kill, [&] { return kill(-pid_, SIGKILL); }) != 0 && errno != ESRCH) {
            ADD_FAILURE() << "kill failed for the group: " << std::strerror(errno);
        }
        while (through(Waitpid, [&] { return waitpid(pid_, nullptr, 0); }) < 0) {
            if (errno != EINTR) {
                ADD_FAILURE() << "waitpid failed: " << std::strerror(errno);
                return;
            }
        }
        reapGroup(pid_, 0);
    }

    pid_t pid_;
};

// Reaps what of the group has ended and come to this process, as a child's
// orphans come to a subreaper (tests/test_process_linux.cpp); waiting for
// each (flags 0), or for none (WNOHANG). Returns false where waiting fails.
bool reapGroup(pid_t group, int flags) {
    for (;;) {
        const pid_t reaped = through(Waitpid, [&] { return waitpid(-group, nullptr, flags); });
        if (reaped > 0) {
            continue;
        }
        if (reaped == 0 || errno == ECHILD) {
            return true;
        }
        if (errno != EINTR) {
            ADD_FAILURE() << "waitpid failed for the group: " << std::strerror(errno);
            return false;
        }
    }
}

// A run that ended by itself must leave nothing of its group running: what
// still runs after its grace is ended and reaped, and the run fails. Where
// the check itself fails, what is left is ended all the same.
bool leavesNothing(pid_t group, const std::string &program, std::chrono::milliseconds leftFor) {
    const Clock::time_point grace = Clock::now() + leftFor;
    for (;;) {
        if (!reapGroup(group, WNOHANG)) {
            break;
        }
        if (through(Kill, [&] { return kill(-group, 0); }) != 0) {
            if (errno == ESRCH) {
                return true;
            }
            ADD_FAILURE() << "kill failed for the group: " << std::strerror(errno);
            break;
        }
        if (Clock::now() >= grace) {
            ADD_FAILURE() << leftRunning(program);
            break;
        }
        if (through(Poll, [&] { return poll(nullptr, 0, 5); }) < 0 && errno != EINTR) {
            ADD_FAILURE() << "poll failed: " << std::strerror(errno);
            break;
        }
    }
    // What cannot be ended is left to end by itself, as a job is on Windows.
    if (through(Kill, [&] { return kill(-group, SIGKILL); }) != 0 && errno != ESRCH) {
        ADD_FAILURE() << "kill failed for the group: " << std::strerror(errno);
        reapGroup(group, WNOHANG);
        return false;
    }
    reapGroup(group, 0);
    return false;
}

// One pipe from the child, read into sink.
struct Stream {
    Descriptor *end;
    std::string *sink;
    const char *name;
};

enum class Drained { Yes, Late, Flooded, Failed };

// Reads the pipes to their ends at once, so a child filling one cannot stall,
// unless the deadline passes first or a stream passes the bound (then flooded
// names it).
template <std::size_t count>
Drained drain(Stream (&streams)[count], Clock::time_point deadline, const char *&flooded) {
    pollfd fds[count];
    for (std::size_t i = 0; i < count; ++i) {
        fds[i] = {streams[i].end->get(), POLLIN, 0};
    }
    std::size_t openPipes = count;
    while (openPipes > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return Drained::Late;
        }
        const int timeout = static_cast<int>(left.count()) + 1;
        if (through(Poll, [&] { return poll(fds, static_cast<nfds_t>(count), timeout); }) < 0) {
            if (errno == EINTR) {
                continue;
            }
            ADD_FAILURE() << "poll failed: " << std::strerror(errno);
            return Drained::Failed;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = through(Read, [&] { return read(fds[i].fd, buffer, sizeof buffer); });
            if (got > 0) {
                if (streams[i].sink->size() + static_cast<std::size_t>(got) > outputBound) {
                    flooded = streams[i].name;
                    return Drained::Flooded;
                }
                streams[i].sink->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0) {
                streams[i].end->reset();
                fds[i].fd = -1;
                --openPipes;
            } else if (errno != EINTR) {
                ADD_FAILURE() << "read failed: " << std::strerror(errno);
                return Drained::Failed;
            }
        }
    }
    return Drained::Yes;
}

}  // namespace

struct SilentInput::Ends {
    Pipe pipe;
    Descriptor saved;  // this process's own standard input, where it had one
};

// Saved first, so that where no pipe is made the end puts back what was.
SilentInput::SilentInput() : ends_(new Ends) {
    // Kept above 2, as a test process may have started with 0 closed.
    ends_->saved.reset(fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3));
    if (!makePipe(ends_->pipe)) {
        return;
    }
    if (dup2(ends_->pipe.read.get(), STDIN_FILENO) != STDIN_FILENO) {
        ADD_FAILURE() << "dup2 failed for a silent standard input: " << std::strerror(errno);
    }
}

SilentInput::~SilentInput() {
    if (ends_->saved.get() >= 0) {
        (void)dup2(ends_->saved.get(), STDIN_FILENO);
    } else {
        (void)close(STDIN_FILENO);
    }
}

// Only the write end is inherited: it alone stays open on exec.
struct Witness::Ends {
    Pipe pipe;
};

Witness::Witness() : ends_(new Ends) {
    if (makePipe(ends_->pipe) && fcntl(ends_->pipe.write.get(), F_SETFD, 0) != 0) {
        ADD_FAILURE() << "fcntl failed: " << std::strerror(errno);
        ends_->pipe.read.reset();
    }
}

Witness::~Witness() = default;

// Nothing writes to it: it is ready only when every copy of the write end has
// been closed. An end that could not be made is never ready.
bool Witness::ended(std::chrono::milliseconds deadline) {
    ends_->pipe.write.reset();
    pollfd end = {ends_->pipe.read.get(), POLLIN, 0};
    return poll(&end, 1, static_cast<int>(deadline.count())) == 1;
}

Outcome runProgram(const RunRequest &request) {
    const std::vector<std::string> &command = request.command;
    const std::chrono::milliseconds deadline = request.deadline;
    if (command.empty()) {
        ADD_FAILURE() << "no command to run";
        return {};
    }
    const Clock::time_point end = Clock::now() + deadline;
    // Ignored, SIGCHLD would have the kernel reap the child itself, and there
    // would be no status to wait for. A test process may inherit it so.
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    if (through(Sigaction, [&] { return sigaction(SIGCHLD, &byDefault, nullptr); }) != 0) {
        ADD_FAILURE() << "sigaction failed: " << std::strerror(errno);
        return {};
    }
    std::vector<char *> argv;
    for (const std::string &word : command) {
        argv.push_back(const_cast<char *>(word.c_str()));
    }
    argv.push_back(nullptr);
    // The write end of standard input's pipe, where it has one, is held, and
    // written to never, until the run has ended.
    Pipe in, out, err, report;
    if ((request.input == Input::Open && !makePipe(in)) || !makePipe(out) || !makePipe(err) ||
        !makePipe(report)) {
        return {};
    }

    const pid_t pid = through(Fork, [] { return fork(); });
    if (pid < 0) {
        ADD_FAILURE() << "fork failed: " << std::strerror(errno);
        return {};
    }
    if (pid == 0) {
        startChild(argv.data(),
                   request.input,
                   request.output,
                   in.read.get(),
                   out.write.get(),
                   err.write.get(),
                   report.write.get());
    }
    Child child(pid);
    in.read.reset();
    out.write.reset();
    err.write.reset();
    report.write.reset();

    Outcome result;
    // The report is empty when the exec succeeded: it closed the child's end unwritten.
    std::string reported;
    Stream streams[] = {
        {&out.read, &result.out, "standard output"},
        {&err.read, &result.err, "standard error"},
        {&report.read, &reported, "the child's report"},
    };
    const char *flooded = "";
    const Drained drained = drain(streams, end, flooded);
    if (drained == Drained::Late) {
        ADD_FAILURE() << stoppedLate(command[0], deadline);
        return {};
    }
    if (drained == Drained::Flooded) {
        ADD_FAILURE() << stoppedFlooding(command[0], flooded);
        return {};
    }
    if (drained != Drained::Yes) {
        return {};
    }

    int status = 0;
    const Child::Wait waited = child.wait(end, status);
    if (waited == Child::Wait::Late) {
        ADD_FAILURE() << stoppedLate(command[0], deadline);
        return {};
    }
    if (waited != Child::Wait::Ended) {
        return {};
    }
    if (!leavesNothing(pid, command[0], request.grace)) {
        return {};
    }
    if (!reported.empty()) {
        ChildFailure failure = {};
        if (reported.size() == sizeof failure) {
            std::memcpy(&failure, reported.data(), sizeof failure);
            ADD_FAILURE() << failure.call << " failed in the child for " << command[0] << ": "
                          << std::strerror(failure.error);
        } else {
            ADD_FAILURE() << "the child's report could not be read";
        }
        return {};
    }
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
        result.signal = 0;
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}
