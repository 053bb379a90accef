// Runs each real program and checks what it writes, byte for byte, and how it ends.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <functional>
#include <thread>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <chrono>
#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Expected {
    const char *name;
    const char *out;
    const char *err;
    int status;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const Expected &expected, std::ostream *os) { *os << expected.name; }

// Texts are exact: a program's output ends with a newline only where one is shown.
const Expected programs[] = {
    {"bounded_stack", "", "bounded_stack: stack overflow\n", 1},
    {"shape_areas", "50\n30\n314.159\n62.8319\n", "", 0},
    {"rational_sum", "The sum of 1/2  and 3/4  is 10/8 ", "", 0},
    {"complex_sum_nonmember", "The no. is 20 + 60i\n", "", 0},
    {"complex_sum_member", "The no. is20 + 60i\n", "", 0},
    {"roll_numbers", "Name is  Zorvek and RollNo is 1\nName is  Plimat and RollNo is 2\n", "", 0},
    {"guarded_divide", "2", "", 0},
    {"heap_rectangle", "5030", "", 0},
    {"array_max", "70", "", 0},
};

// Every program the build makes, with its file and the exit status that its
// add_program line gives it.
struct Built {
    const char *name;
    const char *file;
    int status;
};

// Written by the build for each configuration: BUILT_PROGRAMS, a list of
// Built, and PROGRAM_LAUNCHER, what starts a program on this machine (the
// target's emulator, where the tests themselves run in one, else nothing),
// one string for each argument.
#include "built_programs.h"

const Built built[] = BUILT_PROGRAMS;
const std::vector<std::string> launcher = PROGRAM_LAUNCHER;

// The table's texts are what each program hands its streams. Text-mode output
// on Windows writes each newline as CR LF.
std::string asWritten(const char *text) {
    std::string written;
    for (const char *c = text; *c != '\0'; ++c) {
#ifdef _WIN32
        if (*c == '\n') {
            written += '\r';
        }
#endif
        written += *c;
    }
    return written;
}

enum class Input { Empty, Closed };
enum class Output { Pipe, Full, Closed };

// What a run gave. It starts as what no program gives, so a run that could
// not be made or watched to its end matches no expectation.
struct Outcome {
    std::string out;
    std::string err;
    long status = -1;  // exit status, when the process exited
    int signal = -1;   // the signal that ended it, or 0 when it exited
};

// The program with its arguments, started the way this test itself was.
std::vector<std::string> commandFor(const std::string &name, const std::vector<std::string> &args) {
    for (const Built &program : built) {
        if (name == program.name) {
            std::vector<std::string> command = launcher;
            command.push_back(program.file);
            command.insert(command.end(), args.begin(), args.end());
            return command;
        }
    }
    ADD_FAILURE() << name << " is not built";
    return {};
}

// How long one run may take, and how much it may write to each stream, before
// it is stopped and fails. No program comes near either: every one writes a
// few bytes, and the slowest run on any target, under wine or qemu, ends
// within a second.
const std::chrono::milliseconds runDeadline = std::chrono::seconds(30);
const std::size_t outputBound = 1024 * 1024;

using Clock = std::chrono::steady_clock;

std::string stoppedLate(const std::string &program, std::chrono::milliseconds deadline) {
    return program + " did not end within " + std::to_string(deadline.count()) + " ms, and was killed";
}

std::string stoppedFlooding(const std::string &program, const char *stream) {
    return program + " wrote more than " + std::to_string(outputBound) + " bytes to " + stream +
           ", and was killed";
}

#ifdef _WIN32

// The call whose failure means a program could not be started.
const char startCall[] = "CreateProcess";

bool haveDevFull() { return false; }

// Closes a handle when it goes out of scope, on every path.
class Handle {
public:
    Handle() = default;
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() { reset(); }

    HANDLE get() const { return handle_; }
    HANDLE *out() { return &handle_; }
    void reset() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

// One word of a command line, quoted where it needs to be so that the C
// runtime's parsing gives it back as it was, spaces, quotes and backslashes
// included. A word that needs none stays bare, as cmd.exe wants its /c.
std::string quoted(const std::string &word) {
    if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) {
        return word;
    }
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows them.
        text.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, '\\');
    return text + "\"";
}

// Reads one pipe to its end on a thread of its own. Past the bound, or when
// reading fails, it stops and ends the child, so that nothing waits on it.
class PipeReader {
public:
    enum class End { Drained, Bound, Failed };

    PipeReader(HANDLE pipe, HANDLE child, std::string &sink)
        : pipe_(pipe), child_(child), sink_(sink), thread_([this] { read(); }) {}
    PipeReader(const PipeReader &) = delete;
    PipeReader &operator=(const PipeReader &) = delete;
    ~PipeReader() { join(); }

    // Returns once the pipe has been read to its end, or reading has stopped.
    End join() {
        if (thread_.joinable()) {
            thread_.join();
        }
        return end_;
    }

private:
    void read() {
        End end = End::Failed;
        try {
            char buffer[4096];
            DWORD count = 0;
            for (;;) {
                if (!ReadFile(pipe_, buffer, sizeof buffer, &count, nullptr)) {
                    end = GetLastError() == ERROR_BROKEN_PIPE ? End::Drained : End::Failed;
                    break;
                }
                if (sink_.size() + count > outputBound) {
                    end = End::Bound;
                    break;
                }
                sink_.append(buffer, count);
            }
        } catch (...) {  // out of memory: reading failed
        }
        if (end != End::Drained) {
            TerminateProcess(child_, 1);
        }
        end_ = end;
    }

    HANDLE pipe_;
    HANDLE child_;
    std::string &sink_;
    End end_ = End::Failed;
    std::thread thread_;  // last: it starts once the rest is set
};

// Ends the child on every path that leaves before it has ended by itself, so
// that its pipes break and their readers can be joined.
class ChildKiller {
public:
    explicit ChildKiller(HANDLE child) : child_(child) {}
    ChildKiller(const ChildKiller &) = delete;
    ChildKiller &operator=(const ChildKiller &) = delete;
    ~ChildKiller() {
        if (child_ != nullptr) {
            TerminateProcess(child_, 1);
            WaitForSingleObject(child_, INFINITE);
        }
    }
    void ended() { child_ = nullptr; }

private:
    HANDLE child_;
};

Outcome runProgram(const std::vector<std::string> &command, Input input, Output output,
                   std::chrono::milliseconds deadline = runDeadline) {
    if (command.empty()) {
        return {};
    }
    if (output == Output::Full) {
        ADD_FAILURE() << "Windows has no /dev/full";
        return {};
    }
    SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle outRead, outWrite, errRead, errWrite, nul;
    if (!CreatePipe(outRead.out(), outWrite.out(), &inheritable, 0) ||
        !CreatePipe(errRead.out(), errWrite.out(), &inheritable, 0)) {
        ADD_FAILURE() << "CreatePipe failed: " << GetLastError();
        return {};
    }
    // Only the child's ends are inherited.
    if (!SetHandleInformation(outRead.get(), HANDLE_FLAG_INHERIT, 0) ||
        !SetHandleInformation(errRead.get(), HANDLE_FLAG_INHERIT, 0)) {
        ADD_FAILURE() << "SetHandleInformation failed: " << GetLastError();
        return {};
    }
    *nul.out() = CreateFileA(
        "NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr);
    if (nul.get() == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "CreateFile NUL failed: " << GetLastError();
        return {};
    }

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input == Input::Closed ? nullptr : nul.get();
    startup.hStdOutput = output == Output::Pipe ? outWrite.get() : nullptr;
    startup.hStdError = errWrite.get();

    std::string commandLine;
    for (const std::string &word : command) {
        commandLine += (commandLine.empty() ? "" : " ") + quoted(word);
    }
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(command[0].c_str(),
                        &commandLine[0],
                        nullptr,
                        nullptr,
                        TRUE,
                        0,
                        nullptr,
                        nullptr,
                        &startup,
                        &process)) {
        ADD_FAILURE() << startCall << " failed for " << command[0] << ": " << GetLastError();
        return {};
    }
    Handle thread, child;
    *thread.out() = process.hThread;
    *child.out() = process.hProcess;
    // The child holds its own copies now; ours would keep the pipes open.
    outWrite.reset();
    errWrite.reset();
    nul.reset();

    Outcome result;
    // Both pipes are drained at once, so a child filling one cannot stall.
    // Destroyed in reverse: the child is ended before the readers are joined.
    PipeReader outReader(outRead.get(), child.get(), result.out);
    PipeReader errReader(errRead.get(), child.get(), result.err);
    ChildKiller killer(child.get());
    const DWORD waited = WaitForSingleObject(child.get(), static_cast<DWORD>(deadline.count()));
    if (waited == WAIT_TIMEOUT) {
        ADD_FAILURE() << stoppedLate(command[0], deadline);
        return {};
    }
    if (waited != WAIT_OBJECT_0) {
        ADD_FAILURE() << "WaitForSingleObject failed: " << GetLastError();
        return {};
    }
    killer.ended();
    const PipeReader::End outEnd = outReader.join();
    const PipeReader::End errEnd = errReader.join();
    if (outEnd == PipeReader::End::Bound || errEnd == PipeReader::End::Bound) {
        ADD_FAILURE() << stoppedFlooding(
            command[0], outEnd == PipeReader::End::Bound ? "standard output" : "standard error");
        return {};
    }
    if (outEnd != PipeReader::End::Drained || errEnd != PipeReader::End::Drained) {
        ADD_FAILURE() << "reading the output of " << command[0] << " failed";
        return {};
    }
    DWORD status = 0;
    if (!GetExitCodeProcess(child.get(), &status)) {
        ADD_FAILURE() << "GetExitCodeProcess failed: " << GetLastError();
        return {};
    }
    result.status = static_cast<long>(status);
    result.signal = 0;
    return result;
}

#else

const char startCall[] = "execv";

bool haveDevFull() { return access("/dev/full", W_OK) == 0; }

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
    if (pipe(ends) != 0) {
        ADD_FAILURE() << "pipe failed: " << std::strerror(errno);
        return false;
    }
    Descriptor low[2];
    low[0].reset(ends[0]);
    low[1].reset(ends[1]);
    Descriptor *moved[] = {&made.read, &made.write};
    for (int i = 0; i < 2; ++i) {
        const int fd = fcntl(ends[i], F_DUPFD_CLOEXEC, 3);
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

// In the child: points fd at path, or reports the failure. The file is opened
// inheritable, as it may land on fd itself when fd is closed.
void pointAt(int fd, const char *path, int flags, int report) {
    const int opened = open(path, flags);
    if (opened < 0) {
        childFails(report, "open");
    }
    if (opened != fd) {
        if (dup2(opened, fd) < 0) {
            childFails(report, "dup2");
        }
        close(opened);
    }
}

// In the child: sets up the standard streams and starts the program. It
// allocates nothing: argv is made before the fork. Pipe ends are 3 or above,
// so no step here overwrites one that a later step needs.
[[noreturn]] void startChild(char *const argv[], Input input, Output output, int outPipe, int errPipe,
                             int report) {
    if (dup2(errPipe, STDERR_FILENO) < 0) {
        childFails(report, "dup2");
    }
    if (output == Output::Pipe) {
        if (dup2(outPipe, STDOUT_FILENO) < 0) {
            childFails(report, "dup2");
        }
    } else if (output == Output::Full) {
        pointAt(STDOUT_FILENO, "/dev/full", O_WRONLY, report);
    } else {
        close(STDOUT_FILENO);
    }
    if (input == Input::Closed) {
        close(STDIN_FILENO);
    } else {
        pointAt(STDIN_FILENO, "/dev/null", O_RDONLY, report);
    }
    execv(argv[0], argv);
    childFails(report, "execv");
}

// Kills and reaps the child on every path that has not seen it end, so that
// no run leaves a process behind, running or a zombie.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }

    enum class Wait { Ended, Late, Failed };

    // Waits for the child to end, until the deadline.
    Wait wait(Clock::time_point deadline, int &status) {
        int pause = 1;
        for (;;) {
            const pid_t waited = waitpid(pid_, &status, WNOHANG);
            if (waited == pid_) {
                pid_ = -1;
                return Wait::Ended;
            }
            if (waited < 0 && errno != EINTR) {
                return Wait::Failed;
            }
            if (Clock::now() >= deadline) {
                return Wait::Late;
            }
            if (poll(nullptr, 0, pause) < 0 && errno != EINTR) {
                return Wait::Failed;
            }
            pause = pause < 32 ? 2 * pause : pause;
        }
    }

private:
    pid_t pid_;
};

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
        if (poll(fds, static_cast<nfds_t>(count), static_cast<int>(left.count()) + 1) < 0) {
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
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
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

Outcome runProgram(const std::vector<std::string> &command, Input input, Output output,
                   std::chrono::milliseconds deadline = runDeadline) {
    if (command.empty()) {
        return {};
    }
    const Clock::time_point end = Clock::now() + deadline;
    // Ignored, SIGCHLD would have the kernel reap the child itself, and there
    // would be no status to wait for. A test process may inherit it so.
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    if (sigaction(SIGCHLD, &byDefault, nullptr) != 0) {
        ADD_FAILURE() << "sigaction failed: " << std::strerror(errno);
        return {};
    }
    std::vector<char *> argv;
    for (const std::string &word : command) {
        argv.push_back(const_cast<char *>(word.c_str()));
    }
    argv.push_back(nullptr);
    Pipe out, err, report;
    if (!makePipe(out) || !makePipe(err) || !makePipe(report)) {
        return {};
    }

    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed: " << std::strerror(errno);
        return {};
    }
    if (pid == 0) {
        startChild(argv.data(), input, output, out.write.get(), err.write.get(), report.write.get());
    }
    Child child(pid);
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
        ADD_FAILURE() << "waitpid failed: " << std::strerror(errno);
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

#endif

Outcome run(const Expected &expected, const std::vector<std::string> &args, Input input, Output output) {
    return runProgram(commandFor(expected.name, args), input, output);
}

class ProgramOutput : public ::testing::TestWithParam<Expected> {};

TEST_P(ProgramOutput, WritesExactlyItsTextWhateverItIsGiven) {
    const Expected &expected = GetParam();
    struct Case {
        const char *what;
        std::vector<std::string> args;
        Input input;
    };
    const Case cases[] = {
        {"no arguments", {}, Input::Empty},
        {"arguments given", {"--help", "-", "7"}, Input::Empty},
        {"standard input closed", {}, Input::Closed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome result = run(expected, c.args, c.input, Output::Pipe);
        EXPECT_EQ(result.out, asWritten(expected.out));
        EXPECT_EQ(result.err, asWritten(expected.err));
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, expected.status);
    }
}

// None looks at the state of its output, so an unwritable one changes nothing
// else: not standard error, not the exit status.
void expectSameEnd(const Expected &expected, Output output) {
    const Outcome result = run(expected, {}, Input::Empty, output);
    EXPECT_EQ(result.err, asWritten(expected.err));
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, expected.status);
}

TEST_P(ProgramOutput, EndsTheSameWhenStandardOutputIsClosed) { expectSameEnd(GetParam(), Output::Closed); }

TEST_P(ProgramOutput, EndsTheSameWhenStandardOutputIsFull) {
    if (!haveDevFull()) {
        GTEST_SKIP() << "this system has no /dev/full";
    }
    expectSameEnd(GetParam(), Output::Full);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramOutput, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<Expected> &row) {
                             return std::string(row.param.name);
                         });

// The build and the table agree on every program and on how its run ends.
TEST(ProgramTable, HasOneRowForEachProgramBuiltWithItsStatus) {
    std::multiset<std::pair<std::string, int>> made;
    for (const Built &program : built) {
        made.insert({program.name, program.status});
    }
    std::multiset<std::pair<std::string, int>> rows;
    for (const Expected &expected : programs) {
        rows.insert({expected.name, expected.status});
    }
    EXPECT_FALSE(made.empty());
    EXPECT_EQ(made, rows);
}

// The harness fails closed: a program that cannot be started, never ends or
// writes without end is a failure that says so, and its outcome matches no
// program's.
void expectNoOutcome(const Outcome &result) {
    EXPECT_EQ(result.status, -1);
    EXPECT_EQ(result.signal, -1);
}

// A command that never ends, and one that writes without end: cmd's own loops
// on Windows (the second types cmd.exe itself over and over).
#ifdef _WIN32
const std::vector<std::string> hangs = {
    "C:\\windows\\system32\\cmd.exe", "/c", "for /l %i in (0,0,1) do @rem"};
const std::vector<std::string> floods = {
    "C:\\windows\\system32\\cmd.exe", "/c", "for /l %i in (0,0,1) do @type C:\\windows\\system32\\cmd.exe"};
bool canRun(const std::vector<std::string> &command) {
    return GetFileAttributesA(command[0].c_str()) != INVALID_FILE_ATTRIBUTES;
}
// A process ended by TerminateProcess leaves nothing to reap.
void expectNothingLeft() {}
#else
const std::vector<std::string> hangs = {"/bin/sleep", "1000"};
const std::vector<std::string> floods = {"/usr/bin/yes"};
bool canRun(const std::vector<std::string> &command) { return access(command[0].c_str(), X_OK) == 0; }
// Every child of this process has been reaped: none is left running or a zombie.
void expectNothingLeft() {
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}
#endif

TEST(RunProgram, FailsWhenTheProgramCannotBeStarted) {
    Outcome result;
    EXPECT_NONFATAL_FAILURE(result = runProgram({"/nonexistent/program"}, Input::Empty, Output::Pipe),
                            startCall);
    expectNoOutcome(result);
    expectNothingLeft();
}

TEST(RunProgram, FailsAndKillsAProgramThatOutlivesItsDeadline) {
    if (!canRun(hangs)) {
        GTEST_SKIP() << "no " << hangs[0] << " here to run";
    }
    const Clock::time_point start = Clock::now();
    Outcome result;
    EXPECT_NONFATAL_FAILURE(result =
                                runProgram(hangs, Input::Empty, Output::Pipe, std::chrono::milliseconds(500)),
                            "did not end within 500 ms");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    expectNoOutcome(result);
    expectNothingLeft();
}

TEST(RunProgram, FailsAndKillsAProgramThatFloodsItsOutput) {
    if (!canRun(floods)) {
        GTEST_SKIP() << "no " << floods[0] << " here to run";
    }
    Outcome result;
    EXPECT_NONFATAL_FAILURE(result = runProgram(floods, Input::Empty, Output::Pipe),
                            "wrote more than 1048576 bytes to standard output");
    expectNoOutcome(result);
    expectNothingLeft();
}

}  // namespace
