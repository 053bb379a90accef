// Runs each real program and checks what it writes, byte for byte, and how it
// ends; and proves, with a probe program started the same way, that each run
// gets exactly the arguments and streams that its case names.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "run_program.h"

#include <chrono>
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

// Texts are exact: a program's output ends with a newline only where one is
// shown. PROGRAM_TEXTS is made from each program's opening transcript.
#include "program_texts.h"

const Expected programs[] = PROGRAM_TEXTS;

// Every program the build makes, with its file and the exit status that its
// add_program line gives it.
struct Built {
    const char *name;
    const char *file;
    int status;
};

// Written by the build for each configuration: BUILT_PROGRAMS, a list of
// Built; PROBE_FILE, the probe's file; and PROGRAM_LAUNCHER, what starts a
// program on this machine (the target's emulator, where the tests themselves
// run in one, else nothing), one string for each argument.
#include "built_programs.h"

const Built built[] = BUILT_PROGRAMS;
const std::vector<std::string> launcher = PROGRAM_LAUNCHER;

// The conditions a program is run under. Each is also given to the probe,
// which proves that the run really has them.
struct RunCase {
    const char *what;
    std::vector<std::string> args;
    Input input;
    Output output;
};

void PrintTo(const RunCase &c, std::ostream *os) { *os << c.what; }

// Arguments that a careless command line would split, join or unquote.
const std::vector<std::string> someArguments = {
    "--help", "-", "7", "two words", "say \"hi\"", "back\\slash\\", "", "end"};

const RunCase noArguments = {"no arguments", {}, Input::Empty, Output::Pipe};
const RunCase argumentsGiven = {"arguments given", someArguments, Input::Empty, Output::Pipe};
const RunCase inputClosed = {"standard input closed", {}, Input::Closed, Output::Pipe};
const RunCase outputClosed = {"standard output closed", {}, Input::Empty, Output::Closed};
const RunCase outputFull = {"standard output full", {}, Input::Empty, Output::Full};

// Programs and the probe alike are started by this: through the launcher,
// with the case's arguments and streams.
Outcome run(const std::string &file, const RunCase &c) {
    std::vector<std::string> command = launcher;
    command.push_back(file);
    command.insert(command.end(), c.args.begin(), c.args.end());
    RunRequest request;
    request.command = command;
    request.input = c.input;
    request.output = c.output;
    return runProgram(request);
}

Outcome run(const Expected &expected, const RunCase &c) {
    for (const Built &program : built) {
        if (std::string(expected.name) == program.name) {
            return run(program.file, c);
        }
    }
    ADD_FAILURE() << expected.name << " is not built";
    return {};
}

class ProgramOutput : public ::testing::TestWithParam<Expected> {};

TEST_P(ProgramOutput, WritesExactlyItsTextWhateverItIsGiven) {
    const Expected &expected = GetParam();
    for (const RunCase *c : {&noArguments, &argumentsGiven, &inputClosed}) {
        SCOPED_TRACE(c->what);
        const Outcome result = run(expected, *c);
        EXPECT_EQ(result.out, asWritten(expected.out));
        EXPECT_EQ(result.err, asWritten(expected.err));
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, expected.status);
    }
}

// None looks at the state of its output, so an unwritable one changes nothing
// else: not standard error, not the exit status.
void expectSameEnd(const Expected &expected, const RunCase &c) {
    const Outcome result = run(expected, c);
    EXPECT_EQ(result.err, asWritten(expected.err));
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, expected.status);
}

TEST_P(ProgramOutput, EndsTheSameWhenStandardOutputIsClosed) { expectSameEnd(GetParam(), outputClosed); }

TEST_P(ProgramOutput, EndsTheSameWhenStandardOutputIsFull) {
    if (!haveDevFull()) {
        GTEST_SKIP() << "this system has no /dev/full";
    }
    expectSameEnd(GetParam(), outputFull);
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

// The probe, started exactly as a program is, reports on standard error what
// it got: each argument, then what reading standard input gave and what
// writing "probe" and a newline to standard output gave.
class RunCondition : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunCondition, IsWhatTheProbeGets) {
    const RunCase &c = GetParam();
    if (c.output == Output::Full && !haveDevFull()) {
        GTEST_SKIP() << "this system has no /dev/full";
    }
    std::string report;
    for (const std::string &arg : c.args) {
        report += "argument [" + arg + "]\n";
    }
    report += c.input == Input::Closed ? "input: closed\n" : "input: end of file\n";
    const char *written = c.output == Output::Pipe     ? "output: written\n"
                          : c.output == Output::Closed ? "output: closed\n"
                                                       : "output: full\n";
    report += written;
    const Outcome result = run(PROBE_FILE, c);
    EXPECT_EQ(result.err, asWritten(report.c_str()));
    EXPECT_EQ(result.out, c.output == Output::Pipe ? asWritten("probe\n") : "");
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Probe, RunCondition,
                         ::testing::Values(noArguments, argumentsGiven, inputClosed, outputClosed,
                                           outputFull),
                         [](const ::testing::TestParamInfo<RunCase> &row) {
                             std::string name = row.param.what;
                             for (char &ch : name) {
                                 ch = ch == ' ' ? '_' : ch;
                             }
                             return name;
                         });

// The harness fails closed: a program that cannot be started, never ends or
// writes without end is a failure that says so, and its outcome matches no
// program's.
void expectNoOutcome(const Outcome &result) {
    EXPECT_EQ(result.status, -1);
    EXPECT_EQ(result.signal, -1);
}

TEST(RunProgram, FailsWhenTheProgramCannotBeStarted) {
    Outcome result;
    RunRequest request;
    request.command = {missingProgram()};
    EXPECT_NONFATAL_FAILURE(result = runProgram(request), startCall());
    expectNoOutcome(result);
    EXPECT_FALSE(anyChildLeft());
}

TEST(RunProgram, FailsAndKillsAProgramThatOutlivesItsDeadline) {
    RunRequest request;
    request.command = hangs();
    request.deadline = std::chrono::milliseconds(500);
    if (!canRun(request.command)) {
        GTEST_SKIP() << "no " << request.command[0] << " here to run";
    }
    const auto start = std::chrono::steady_clock::now();
    Outcome result;
    EXPECT_NONFATAL_FAILURE(result = runProgram(request), "did not end within 500 ms");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    expectNoOutcome(result);
    EXPECT_FALSE(anyChildLeft());
}

TEST(RunProgram, FailsAndKillsAProgramThatFloodsItsOutput) {
    RunRequest request;
    request.command = floods();
    if (!canRun(request.command)) {
        GTEST_SKIP() << "no " << request.command[0] << " here to run";
    }
    Outcome result;
    EXPECT_NONFATAL_FAILURE(result = runProgram(request), "wrote more than 1048576 bytes to standard output");
    expectNoOutcome(result);
    EXPECT_FALSE(anyChildLeft());
}

}  // namespace
