// Runs each real program and checks what it writes, byte for byte, and how it ends.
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
#endif

#include <set>
#include <sstream>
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

std::vector<std::string> split(const std::string &list) {
    std::vector<std::string> items;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        items.push_back(item);
    }
    return items;
}

enum class Input { Empty, Closed };
enum class Output { Pipe, Full, Closed };

// Where standard output can be made unwritable: /dev/full exists only on POSIX.
#ifdef _WIN32
const Output unwritable[] = {Output::Closed};
#else
const Output unwritable[] = {Output::Full, Output::Closed};
#endif

const char *describe(Output output) {
    return output == Output::Full ? "standard output is /dev/full" : "standard output closed";
}

struct Outcome {
    std::string out;
    std::string err;
    long status = -1;  // exit status, when the process exited
    int signal = 0;    // the signal that ended it, when it did not
};

// The program, started the way this test itself was: through the target's
// emulator where there is one.
std::vector<std::string> commandFor(const std::string &name, const std::vector<std::string> &args) {
    std::vector<std::string> command = split(PROGRAM_LAUNCHER);
    command.push_back(std::string(PROGRAM_DIR) + "/" + name + PROGRAM_SUFFIX);
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

#ifdef _WIN32

void readAll(HANDLE pipe, std::string &sink) {
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) && count > 0) {
        sink.append(buffer, count);
    }
}

Outcome runProgram(const std::string &name, const std::vector<std::string> &args, Input input,
                   Output output) {
    SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead = nullptr;
    HANDLE outWrite = nullptr;
    HANDLE errRead = nullptr;
    HANDLE errWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inheritable, 0) ||
        !CreatePipe(&errRead, &errWrite, &inheritable, 0)) {
        ADD_FAILURE() << "CreatePipe failed";
        return {};
    }
    // Only the child's ends are inherited.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul = CreateFileA(
        "NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input == Input::Closed ? nullptr : nul;
    startup.hStdOutput = output == Output::Pipe ? outWrite : nullptr;
    startup.hStdError = errWrite;

    // No argument holds a space or a quote, so quoting each is enough.
    const std::vector<std::string> command = commandFor(name, args);
    std::string commandLine;
    for (const std::string &word : command) {
        commandLine += (commandLine.empty() ? "\"" : " \"") + word + "\"";
    }
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessA(
        command[0].c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    CloseHandle(nul);

    Outcome result;
    if (!started) {
        ADD_FAILURE() << "CreateProcess failed: " << GetLastError();
    } else {
        // Both pipes are drained at once, so a child filling one cannot stall.
        std::thread errReader(readAll, errRead, std::ref(result.err));
        readAll(outRead, result.out);
        errReader.join();
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        result.status = static_cast<long>(status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(outRead);
    CloseHandle(errRead);
    return result;
}

#else

// Points fd at path, or leaves it closed when path is null.
void redirect(int fd, const char *path, int flags) {
    close(fd);
    if (path != nullptr) {
        int opened = open(path, flags);
        if (opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

Outcome runProgram(const std::string &name, const std::vector<std::string> &args, Input input,
                   Output output) {
    const std::vector<std::string> command = commandFor(name, args);
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }

    pid_t pid = fork();
    if (pid == 0) {
        redirect(STDIN_FILENO, input == Input::Closed ? nullptr : "/dev/null", O_RDONLY);
        if (output == Output::Pipe) {
            dup2(outPipe[1], STDOUT_FILENO);
        } else {
            redirect(STDOUT_FILENO, output == Output::Closed ? nullptr : "/dev/full", O_WRONLY);
        }
        dup2(errPipe[1], STDERR_FILENO);
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
            close(fd);
        }
        std::vector<char *> argv;
        for (const std::string &word : command) {
            argv.push_back(const_cast<char *>(word.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);

    Outcome result;
    pollfd fds[] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string *sinks[] = {&result.out, &result.err};
    int openPipes = 2;
    while (openPipes > 0) {
        if (poll(fds, 2, -1) < 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(count));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --openPipes;
            }
        }
    }

    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

#endif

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
        Outcome result = runProgram(expected.name, c.args, c.input, Output::Pipe);
        EXPECT_EQ(result.out, asWritten(expected.out));
        EXPECT_EQ(result.err, asWritten(expected.err));
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, expected.status);
    }
}

TEST_P(ProgramOutput, EndsTheSameWhenStandardOutputCannotBeWritten) {
    const Expected &expected = GetParam();
    for (Output output : unwritable) {
        SCOPED_TRACE(describe(output));
        Outcome result = runProgram(expected.name, {}, Input::Empty, output);
        EXPECT_EQ(result.err, asWritten(expected.err));
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, expected.status);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramOutput, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<Expected> &row) {
                             return std::string(row.param.name);
                         });

TEST(ProgramTable, HasOneRowForEachProgramBuilt) {
    const std::vector<std::string> names = split(PROGRAM_NAMES);
    std::set<std::string> built(names.begin(), names.end());
    std::multiset<std::string> rows;
    for (const Expected &expected : programs) {
        rows.insert(expected.name);
    }
    EXPECT_EQ(std::multiset<std::string>(built.begin(), built.end()), rows);
}

}  // namespace
