// Runs each real program and checks what it writes, byte for byte, and how it ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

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

enum class Input { DevNull, Closed };
enum class Output { Pipe, DevFull, Closed };

struct Outcome {
    std::string out;
    std::string err;
    int status = -1;  // exit status, when the process exited
    int signal = 0;   // the signal that ended it, when it did not
};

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
    const std::string path = std::string(PROGRAM_DIR) + "/" + name;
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
        std::vector<char *> argv{const_cast<char *>(path.c_str())};
        for (const std::string &arg : args) {
            argv.push_back(const_cast<char *>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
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

class ProgramOutput : public ::testing::TestWithParam<Expected> {};

TEST_P(ProgramOutput, WritesExactlyItsTextWhateverItIsGiven) {
    const Expected &expected = GetParam();
    struct Case {
        const char *what;
        std::vector<std::string> args;
        Input input;
    };
    const Case cases[] = {
        {"no arguments", {}, Input::DevNull},
        {"arguments given", {"--help", "-", "7"}, Input::DevNull},
        {"standard input closed", {}, Input::Closed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Outcome result = runProgram(expected.name, c.args, c.input, Output::Pipe);
        EXPECT_EQ(result.out, expected.out);
        EXPECT_EQ(result.err, expected.err);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, expected.status);
    }
}

TEST_P(ProgramOutput, EndsTheSameWhenStandardOutputCannotBeWritten) {
    const Expected &expected = GetParam();
    for (Output output : {Output::DevFull, Output::Closed}) {
        SCOPED_TRACE(output == Output::DevFull ? "standard output is /dev/full" : "standard output closed");
        Outcome result = runProgram(expected.name, {}, Input::DevNull, output);
        EXPECT_EQ(result.err, expected.err);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, expected.status);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramOutput, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<Expected> &row) {
                             return std::string(row.param.name);
                         });

TEST(ProgramTable, HasOneRowForEachProgramBuilt) {
    std::set<std::string> built;
    std::istringstream names(PROGRAM_NAMES);
    for (std::string name; std::getline(names, name, ',');) {
        built.insert(name);
    }
    std::multiset<std::string> rows;
    for (const Expected &expected : programs) {
        rows.insert(expected.name);
    }
    EXPECT_EQ(std::multiset<std::string>(built.begin(), built.end()), rows);
}

}  // namespace
