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
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <set>
#include <string>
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

// Every program the build makes, with its file, as the build defines them.
struct Built {
    const char *name;
    const char *file;
};
const Built built[] = BUILT_PROGRAMS;

// What starts a program on this machine: the target's emulator, where the
// tests themselves run in one, else nothing. One string for each argument.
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

// Reads a pipe to its end; false if reading failed otherwise.
bool readAll(HANDLE pipe, std::string &sink) {
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &count, nullptr)) {
        sink.append(buffer, count);
    }
    return GetLastError() == ERROR_BROKEN_PIPE;
}

Outcome runProgram(const std::vector<std::string> &command, Input input, Output output) {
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

    // No argument holds a space or a quote, so quoting each is enough.
    std::string commandLine;
    for (const std::string &word : command) {
        commandLine += (commandLine.empty() ? "\"" : " \"") + word + "\"";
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
    bool errDrained = false;
    std::thread errReader([&] { errDrained = readAll(errRead.get(), result.err); });
    const bool outDrained = readAll(outRead.get(), result.out);
    errReader.join();
    if (!outDrained || !errDrained) {
        ADD_FAILURE() << "ReadFile failed";
        return {};
    }
    if (WaitForSingleObject(child.get(), INFINITE) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "WaitForSingleObject failed: " << GetLastError();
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

bool makePipe(Pipe &made) {
    int ends[2];
    if (pipe(ends) != 0) {
        ADD_FAILURE() << "pipe failed: " << std::strerror(errno);
        return false;
    }
    made.read.reset(ends[0]);
    made.write.reset(ends[1]);
    if (fcntl(ends[0], F_SETFD, FD_CLOEXEC) != 0 || fcntl(ends[1], F_SETFD, FD_CLOEXEC) != 0) {
        ADD_FAILURE() << "fcntl failed: " << std::strerror(errno);
        return false;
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

// In the child: points fd at path, or reports the failure.
void pointAt(int fd, const char *path, int flags, int report) {
    const int opened = open(path, flags | O_CLOEXEC);
    if (opened < 0) {
        childFails(report, "open");
    }
    if (dup2(opened, fd) < 0) {
        childFails(report, "dup2");
    }
}

// In the child: sets up the standard streams and starts the program. It
// allocates nothing: argv is made before the fork.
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

// Reads both pipes to their ends at once, so a child filling one cannot stall.
bool drain(Descriptor &out, Descriptor &err, Outcome &result) {
    pollfd fds[] = {{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}};
    Descriptor *ends[] = {&out, &err};
    std::string *sinks[] = {&result.out, &result.err};
    int openPipes = 2;
    while (openPipes > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            ADD_FAILURE() << "poll failed: " << std::strerror(errno);
            return false;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0) {
                ends[i]->reset();
                fds[i].fd = -1;
                --openPipes;
            } else if (errno != EINTR) {
                ADD_FAILURE() << "read failed: " << std::strerror(errno);
                return false;
            }
        }
    }
    return true;
}

Outcome runProgram(const std::vector<std::string> &command, Input input, Output output) {
    if (command.empty()) {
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
    out.write.reset();
    err.write.reset();
    report.write.reset();

    Outcome result;
    const bool drained = drain(out.read, err.read, result);
    out.read.reset();
    err.read.reset();
    // Empty when the exec succeeded: it closed the child's end unwritten.
    ChildFailure failure = {};
    ssize_t reported = 0;
    do {
        reported = read(report.read.get(), &failure, sizeof failure);
    } while (reported < 0 && errno == EINTR);

    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid) {
        ADD_FAILURE() << "waitpid failed: " << std::strerror(errno);
        return {};
    }
    if (reported != 0) {
        if (reported == static_cast<ssize_t>(sizeof failure)) {
            ADD_FAILURE() << failure.call << " failed in the child for " << command[0] << ": "
                          << std::strerror(failure.error);
        } else {
            ADD_FAILURE() << "the child's report could not be read";
        }
        return {};
    }
    if (!drained) {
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

TEST(ProgramTable, HasOneRowForEachProgramBuilt) {
    std::multiset<std::string> names;
    for (const Built &program : built) {
        names.insert(program.name);
    }
    std::multiset<std::string> rows;
    for (const Expected &expected : programs) {
        rows.insert(expected.name);
    }
    EXPECT_EQ(names, rows);
}

// The harness fails closed: a program that cannot be started is a failure
// that names the call, and its outcome matches no program's.
TEST(RunProgram, FailsWhenTheProgramCannotBeStarted) {
    Outcome result;
    EXPECT_NONFATAL_FAILURE(result = runProgram({"/nonexistent/program"}, Input::Empty, Output::Pipe),
                            startCall);
    EXPECT_EQ(result.status, -1);
    EXPECT_EQ(result.signal, -1);
}

}  // namespace
