// Runs each real program and checks what it writes, byte for byte, and how it
// ends; and proves, with a probe program started the same way, that each run
// gets exactly the arguments and streams that its case names.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "run_program.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <set>
#include <string>
#include <thread>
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
const RunCase inputOpen = {"standard input open", {}, Input::Open, Output::Pipe};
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
    for (const RunCase *c : {&noArguments, &argumentsGiven, &inputOpen, &inputClosed}) {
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
    report += c.input == Input::Closed ? "input: closed\n"
              : c.input == Input::Open ? "input: open, and nothing to read\n"
                                       : "input: end of file\n";
    const char *written = c.output == Output::Pipe     ? "output: written\n"
                          : c.output == Output::Closed ? "output: closed\n"
                                                       : "output: full\n";
    report += written;
    // The program gets the three streams, and nothing of the harness's own:
    // only what this process passes on, a witness's write end among them.
    // This process's own standard input is open and silent, so that only the
    // harness can give the probe what its case names.
    const SilentInput silent;
    const Witness witness;
    report += "descriptors above 2:" + inheritedDescriptors() + "\n";
    const Outcome result = run(PROBE_FILE, c);
    EXPECT_EQ(result.err, asWritten(report.c_str()));
    EXPECT_EQ(result.out, c.output == Output::Pipe ? asWritten("probe\n") : "");
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Probe, RunCondition,
                         ::testing::Values(noArguments, argumentsGiven, inputOpen, inputClosed, outputClosed,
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

// The probe's steps (see harness_probe.cpp), as words of its command line.
using Steps = std::vector<std::string>;

Steps operator+(Steps steps, const Steps &more) {
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

// The step that writes these bytes to the stream, "out" or "err".
Steps write(const char *stream, const std::string &bytes) {
    const char *digits = "0123456789abcdef";
    std::string hex;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += digits[byte / 16];
        hex += digits[byte % 16];
    }
    return {stream, hex};
}

RunRequest probeDoing(const Steps &steps) {
    RunRequest request;
    request.command = launcher;
    request.command.push_back(PROBE_FILE);
    request.command.push_back("--do");
    request.command.insert(request.command.end(), steps.begin(), steps.end());
    return request;
}

// Every byte value, the newline and carriage return among them.
std::string everyByte() {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte) {
        bytes += static_cast<char>(byte);
    }
    return bytes;
}

// A way that a run can end, and exactly what the harness must report of it:
// both streams' bytes, and the exit status or the signal that ended it.
struct Ending {
    const char *what;
    Steps steps;
    std::string out;
    std::string err;
    long status;  // when it exits
    int signal;   // when a signal ends it, else 0
};

void PrintTo(const Ending &ending, std::ostream *os) { *os << ending.what; }

Ending exits(const char *what, const Steps &steps, const std::string &out, const std::string &err,
             long status) {
    return {what, steps, out, err, status, 0};
}

Ending dies(const char *what, const Steps &steps, const std::string &out, const std::string &err,
            int signal) {
    return {what, steps, out, err, -1, signal};
}

// A probe that cannot read its steps says why, and ends with status 2.
Ending refuses(const char *what, const Steps &steps, const std::string &why) {
    return {what, steps, "", "probe: " + why + "\n", 2, 0};
}

const Steps closeBoth = {"close", "out", "close", "err"};

const Ending endings[] = {
    exits("exits 0 writing nothing", {"exit", "0"}, "", "", 0),
    exits("exits 1", write("out", "one\n") + Steps{"exit", "1"}, "one\n", "", 1),
    exits("exits 3", write("err", "three\n") + Steps{"exit", "3"}, "", "three\n", 3),
    exits("exits 255", {"exit", "255"}, "", "", 255),
    exits("does nothing", {}, "", "", 0),
    exits("ends after its last step", write("out", "last"), "last", "", 0),
    exits("writes no newline", write("out", "no end") + write("err", "none"), "no end", "none", 0),
    exits("writes every byte", write("out", everyByte()) + write("err", everyByte()), everyByte(),
          everyByte(), 0),
    exits("writes the bound to standard output", {"fill", "out", std::to_string(outputBound)},
          std::string(outputBound, 'x'), "", 0),
    exits("writes the bound to standard error", {"fill", "err", std::to_string(outputBound)}, "",
          std::string(outputBound, 'x'), 0),
    exits("closes standard output early and goes on",
          write("out", "early") + Steps{"close", "out", "sleep", "200"} + write("err", "late"), "early",
          "late", 0),
    // Still running when both pipes have ended: only waiting for it tells how it ends.
    exits("closes both pipes and keeps running",
          write("out", "o") + write("err", "e") + closeBoth + Steps{"sleep", "1000", "exit", "3"}, "o", "e",
          3),
    dies("dies by SIGABRT", write("out", "before") + write("err", "abort\n") + Steps{"die", "ABRT"}, "before",
         "abort\n", SIGABRT),
    dies("dies by SIGSEGV", write("err", "segv") + Steps{"die", "SEGV"}, "", "segv", SIGSEGV),
#ifdef SIGKILL
    dies("dies by SIGKILL", write("out", "kill") + Steps{"die", "KILL"}, "kill", "", SIGKILL),
#endif
    refuses("refuses an unknown step", {"bogus"}, "no step named 'bogus'"),
    refuses("refuses a step without its word", {"exit"}, "a step lacks a word"),
    refuses("refuses an unknown stream", {"close", "in"}, "no stream named 'in'"),
    refuses("refuses an unknown signal", {"die", "HUP"}, "no signal named 'HUP' here"),
    refuses("refuses a number with more", {"exit", "3x"}, "'3x' is not a number"),
    refuses("refuses an empty number", {"sleep", ""}, "'' is not a number"),
    refuses("refuses a number out of range", {"sleep", "99999999999999999999999"},
            "'99999999999999999999999' is not a number"),
    refuses("refuses a digit that is not hex", {"out", "6g"}, "'6g' is not hex"),
    refuses("refuses a half byte", {"out", "616"}, "'616' is not hex"),
    refuses("refuses a number in another base", {"exit", "0x3"}, "'0x3' is not a number"),
    refuses("fails to write to a stream it closed", {"close", "out", "out", "6869"}, "a write failed"),
    // What it reads is at its end at once.
    exits("reads standard input to its end", Steps{"read", "exit", "3"}, "", "", 3),
};

// What the launcher adds to a run that a signal ends. qemu reports a signal
// that dumps core, with the host C library's name for it, and then kills
// itself with it; SIGKILL it cannot catch. For riscv64 it writes no core
// file, and says nothing.
std::string launcherSays(int signal) {
    const std::string emulator =
        launcher.empty() ? "" : launcher[0].substr(launcher[0].find_last_of('/') + 1);
    const bool reports = emulator.compare(0, 5, "qemu-") == 0 && emulator != "qemu-riscv64";
    const char *name = signal == SIGABRT ? "Aborted" : signal == SIGSEGV ? "Segmentation fault" : nullptr;
    if (!reports || name == nullptr) {
        return "";
    }
    return "qemu: uncaught target signal " + std::to_string(signal) + " (" + name + ") - core dumped\n";
}

class RunEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(RunEnding, IsReportedExactly) {
    const Ending &ending = GetParam();
    const Outcome result = runProgram(probeDoing(ending.steps));
    EXPECT_EQ(result.out, ending.out);
    if (ending.signal == 0) {
        EXPECT_EQ(result.err, ending.err);
        EXPECT_EQ(result.status, ending.status);
        EXPECT_EQ(result.signal, 0);
    } else if (!signalsEnd()) {
        // Windows: the run ends as an abort does there.
        EXPECT_EQ(result.err, ending.err);
        EXPECT_EQ(result.status, 3);
        EXPECT_EQ(result.signal, 0);
    } else {
        EXPECT_EQ(result.err, ending.err + launcherSays(ending.signal));
        EXPECT_EQ(result.status, -1);
        EXPECT_EQ(result.signal, ending.signal);
    }
    EXPECT_FALSE(anyChildLeft());
}

INSTANTIATE_TEST_SUITE_P(Probe, RunEnding, ::testing::ValuesIn(endings),
                         [](const ::testing::TestParamInfo<Ending> &row) {
                             std::string name = row.param.what;
                             for (char &ch : name) {
                                 ch = ch == ' ' ? '_' : ch;
                             }
                             return name;
                         });

// What a run gave, and the failures it reported.
struct Watched {
    Outcome outcome;
    std::vector<std::string> failures;
};

Watched watch(const RunRequest &request) {
    Watched watched;
    ::testing::TestPartResultArray results;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        watched.outcome = runProgram(request);
    }
    // ADD_FAILURE() puts a line of its own first, and SCOPED_TRACE its own
    // last; newer GoogleTest ends the message with a newline.
    const std::string failed = "Failed\n";
    for (int i = 0; i < results.size(); ++i) {
        std::string message = results.GetTestPartResult(i).message();
        if (message.compare(0, failed.size(), failed) == 0) {
            message.erase(0, failed.size());
        }
        message = message.substr(0, message.find("\nGoogle Test trace:"));
        if (!message.empty() && message.back() == '\n') {
            message.pop_back();
        }
        watched.failures.push_back(message);
    }
    return watched;
}

// Whether a failure of the run says text, and also more where it is given.
bool names(const Watched &watched, const std::string &text, const std::string &more = "") {
    for (const std::string &failure : watched.failures) {
        if (failure.find(text) != std::string::npos && failure.find(more) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(RunProgram, FailsWhenTheProgramCannotBeStarted) {
    Outcome result;
    RunRequest request;
    request.command = {missingProgram()};
    EXPECT_NONFATAL_FAILURE(result = runProgram(request), startCall());
    expectNoOutcome(result);
    EXPECT_FALSE(anyChildLeft());
}

TEST(RunProgram, FailsWhenGivenNothingToRun) {
    Outcome result;
    EXPECT_NONFATAL_FAILURE(result = runProgram(RunRequest()), "no command to run");
    expectNoOutcome(result);
}

// A run stopped at its deadline fails within a bound of it, and after it.
void expectStoppedLate(const RunRequest &request) {
    const auto start = std::chrono::steady_clock::now();
    const Watched watched = watch(request);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(watched.failures.size(), 1U);
    EXPECT_EQ(watched.failures[0], stoppedLate(request.command[0], request.deadline));
    EXPECT_GE(took, request.deadline);
    EXPECT_LT(took, request.deadline + std::chrono::seconds(10));
    expectNoOutcome(watched.outcome);
    EXPECT_FALSE(anyChildLeft());
}

TEST(RunProgram, FailsAndKillsAProgramThatOutlivesItsDeadline) {
    RunRequest request = probeDoing(write("out", "started") + Steps{"hang"});
    request.deadline = std::chrono::milliseconds(500);
    expectStoppedLate(request);
}

// Its pipes have ended, so it is waiting for the process that passes the deadline.
TEST(RunProgram, FailsAndKillsAProgramThatClosedItsPipesAndOutlivesItsDeadline) {
    RunRequest request = probeDoing(closeBoth + Steps{"hang"});
    request.deadline = std::chrono::milliseconds(500);
    expectStoppedLate(request);
}

// Whether a run left a child behind; if so, waits for it to be reaped (by
// anyChildLeft() itself, where a zombie is left) or to end by itself.
bool leftAChild() {
    if (!anyChildLeft()) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (anyChildLeft() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(anyChildLeft()) << "a child left behind did not end";
    return true;
}

// the run can end only at its deadline, and only when all that the probe
// started is killed with it does nothing of the run outlive it.
TEST(RunProgram, FailsAndKillsAllThatAProgramStarted) {
    {
        // The witness sees a grandchild that outlives a run, where the
        // harness cannot end it: it holds no pipe, and ends by itself two
        // seconds after it started.
        Witness witness;
        setFault({stopCall(), everyUse, Failure::Error});
        const Watched watched = watch(probeDoing(closeBoth + Steps{"grandchild", "2000", "exit", "0"}));
        setFault(Fault());
        EXPECT_TRUE(names(watched, std::string(stopCall()) + " failed"));
        expectNoOutcome(watched.outcome);
        EXPECT_FALSE(witness.ended(std::chrono::milliseconds(100)));
        EXPECT_TRUE(witness.ended(std::chrono::seconds(10)));
        // Where it came to this process when the probe ended, it is reaped.
        leftAChild();
    }
    Witness witness;
    RunRequest request = probeDoing({"grandchild", "60000", "exit", "0"});
    request.deadline = std::chrono::milliseconds(1000);
    expectStoppedLate(request);
    EXPECT_TRUE(witness.ended(std::chrono::seconds(10)));
}

// A run that ends by itself fails where it leaves anything that it started
// running, which the harness ends: a grandchild that holds no pipe.
TEST(RunProgram, FailsAndEndsWhatARunThatEndedLeftRunning) {
    Witness witness;
    const RunRequest request = probeDoing(closeBoth + Steps{"grandchild", "60000", "exit", "3"});
    const Watched watched = watch(request);
    ASSERT_EQ(watched.failures.size(), 1U);
    EXPECT_EQ(watched.failures[0], leftRunning(request.command[0]));
    expectNoOutcome(watched.outcome);
    EXPECT_TRUE(witness.ended(std::chrono::seconds(10)));
    EXPECT_FALSE(anyChildLeft());
}

// What a run leaves that ends within the run's grace is no failure: the run
// is the program's own, and the harness waits for what it left. The witness
// shows the grandchild, which outlives the program, ended before the run did.
TEST(RunProgram, WaitsWithinItsGraceForWhatARunLeft) {
    Witness witness;
    RunRequest request = probeDoing(closeBoth + Steps{"grandchild", "200", "exit", "3"});
    request.grace = std::chrono::seconds(10);
    const Outcome result = runProgram(request);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.signal, 0);
    EXPECT_TRUE(witness.ended(std::chrono::milliseconds(0)));
    EXPECT_FALSE(anyChildLeft());
}

// A program that reads its standard input, where the input is held open, as
// a terminal's is, waits, and is stopped at its deadline.
TEST(RunProgram, FailsAProgramThatWaitsForInput) {
    RunRequest request = probeDoing({"read", "exit", "0"});
    request.input = Input::Open;
    request.deadline = std::chrono::milliseconds(500);
    expectStoppedLate(request);
}

TEST(RunProgram, FailsAndKillsAProgramThatFloodsItsOutput) {
    for (const char *stream : {"out", "err"}) {
        SCOPED_TRACE(stream);
        const RunRequest request = probeDoing({"flood", stream});
        const Watched watched = watch(request);
        ASSERT_EQ(watched.failures.size(), 1U);
        EXPECT_EQ(watched.failures[0],
                  stoppedFlooding(request.command[0], *stream == 'o' ? "standard output" : "standard error"));
        expectNoOutcome(watched.outcome);
        EXPECT_FALSE(anyChildLeft());
    }
}

// A bound of one byte more than it was given is a flood as well.
TEST(RunProgram, FailsAProgramThatWritesOneByteBeyondTheBound) {
    const RunRequest request = probeDoing({"fill", "out", std::to_string(outputBound + 1)});
    const Watched watched = watch(request);
    ASSERT_EQ(watched.failures.size(), 1U);
    EXPECT_EQ(watched.failures[0], stoppedFlooding(request.command[0], "standard output"));
    expectNoOutcome(watched.outcome);
}

void expectSameOutcome(const Outcome &result, const Outcome &expected) {
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, expected.err);
    EXPECT_EQ(result.status, expected.status);
    EXPECT_EQ(result.signal, expected.signal);
}

// Runs that between them make every call in the table: one that ends by
// itself, with its streams piped and then full and closed; one that ends
// after its pipes have, so that the harness waits for the process alone; one
// that leaves a grandchild running, which the harness ends; and one that is
// stopped at its deadline.
std::vector<std::pair<std::string, RunRequest>> runsMakingEveryCall() {
    RunRequest piped = probeDoing(write("out", "o") + write("err", "e") + Steps{"exit", "3"});
    piped.input = Input::Open;
    RunRequest unwritable = piped;
    unwritable.input = Input::Closed;
    unwritable.output = haveDevFull() ? Output::Full : Output::Closed;
    // The grandchild outlives a grace this short, and ends by itself, where a
    // failed kill leaves it.
    RunRequest leaving = probeDoing(closeBoth + Steps{"grandchild", "1000", "exit", "3"});
    leaving.grace = std::chrono::milliseconds(10);
    // It ends by itself, where a failed kill leaves it.
    RunRequest late = probeDoing({"sleep", "3000"});
    late.deadline = std::chrono::milliseconds(100);
    return {{"a run with its streams piped", piped},
            {"a run with its streams unwritable", unwritable},
            {"a run that ends after its pipes", probeDoing(closeBoth + Steps{"sleep", "50", "exit", "3"})},
            {"a run that leaves a grandchild running", leaving},
            {"a run past its deadline", late}};
}

// Makes each use of each call in the table fail so in turn, in each of those
// runs, as SQLite's tests fail each allocation in turn, until a use that the
// run does not reach. A failure that the harness retries leaves the run as it
// was without it; any other fails the run, names the call, and leaves no
// descriptor open and no child behind, but where reaping or ending it
// failed. A run that the fault does not reach is the same as one with no
// fault. Every call in the table is reached.
void failEachUse(Failure failure) {
    std::map<std::string, int> reached;
    for (const auto &run : runsMakingEveryCall()) {
        const Watched clean = watch(run.second);
        const std::vector<std::uintptr_t> descriptors = openDescriptors();
        for (std::size_t i = 0; i < systemCallCount; ++i) {
            const Call &call = systemCalls[i];
            const std::string name = call.name;
            const bool retried = failure == Failure::Interrupted && call.retried;
            for (int use = 1; use <= 100; ++use) {
                SCOPED_TRACE(name + ", use " + std::to_string(use) + ", in " + run.first);
                setFault({call.name, use, failure});
                const Watched watched = watch(run.second);
                const bool made = faultMade();
                setFault(Fault());
                const bool left = leftAChild();
                EXPECT_EQ(openDescriptors(), descriptors);
                const bool failed = names(watched, name + " failed");
                if (retried || !failed) {
                    EXPECT_TRUE(retried || !made) << "the run did not say that " << name << " failed";
                    EXPECT_EQ(watched.failures, clean.failures);
                    expectSameOutcome(watched.outcome, clean.outcome);
                    EXPECT_FALSE(left);
                    if (!made) {
                        break;
                    }
                } else {
                    EXPECT_TRUE(names(watched, name + " failed", injectedError(failure)));
                    expectNoOutcome(watched.outcome);
                    // What a failed kill could not end may outlive the run.
                    EXPECT_TRUE(!left || names(watched, std::string(reapCall()) + " failed") ||
                                names(watched, std::string(stopCall()) + " failed"));
                }
                ++reached[name];
            }
        }
    }
    for (std::size_t i = 0; i < systemCallCount; ++i) {
        EXPECT_GT(reached[systemCalls[i].name], 0) << systemCalls[i].name << " was never reached";
    }
}

TEST(RunProgram, FailsAndNamesEachCallThatFails) { failEachUse(Failure::Error); }

// Interrupted, a call that the harness retries is made again, and the run
// ends as it would have; any other fails as it would with an error.
TEST(RunProgram, RetriesEachInterruptedCall) { failEachUse(Failure::Interrupted); }

// The descriptors (handles on Windows) that a run opens are closed when it
// ends, on every path: one that ends by itself, one that floods, one stopped
// at its deadline and one that cannot start. Counted after a first round of
// the same runs, as a system may open some of its own once, on first use.
// Those open when the test process started, before any run.
const std::vector<std::uintptr_t> openAtStart = openDescriptors();

TEST(RunProgram, LeavesNoDescriptorOpen) {
    RunRequest missing;
    missing.command = {missingProgram()};
    std::vector<RunRequest> requests = {
        probeDoing({"exit", "0"}), probeDoing({"flood", "err"}), probeDoing({"hang"}), missing};
    for (RunRequest &request : requests) {
        request.deadline = std::chrono::milliseconds(300);
        watch(request);
    }
    // Nothing that was open before any run is closed.
    const std::vector<std::uintptr_t> descriptors = openDescriptors();
    EXPECT_TRUE(
        std::includes(descriptors.begin(), descriptors.end(), openAtStart.begin(), openAtStart.end()));
    for (const RunRequest &request : requests) {
        watch(request);
        EXPECT_EQ(openDescriptors(), descriptors) << request.command.back();
    }
    // The count sees a pipe's two ends.
    const Witness witness;
    EXPECT_EQ(openDescriptors().size(), descriptors.size() + 2);
}

// A run whose reaping fails leaves its child, and anyChildLeft() sees it.
// The child has closed its pipes, so the run waits for the process alone, and
// sleeps past the deadline, so it is still there to be seen; then it ends by
// itself.
TEST(RunProgram, SeesAChildThatARunLeftBehind) {
    RunRequest request = probeDoing(closeBoth + Steps{"sleep", "2000"});
    request.deadline = std::chrono::milliseconds(300);
    setFault({reapCall(), everyUse, Failure::Error});
    const Watched watched = watch(request);
    setFault(Fault());
    EXPECT_TRUE(names(watched, std::string(reapCall()) + " failed"));
    EXPECT_TRUE(leftAChild());
}

}  // namespace
