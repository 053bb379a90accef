// Starts a program with the standard streams that a test asks for, and tells
// how its run ended. This interface and run_program.cpp are the same on every
// system; what starts a process is in one file for each, run_program_posix.cpp
// or run_program_windows.cpp, which tests/output/CMakeLists.txt chooses.
#ifndef RUN_PROGRAM_H
#define RUN_PROGRAM_H

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Standard input is empty (the null device), open (a pipe that the harness
// holds and never writes to, as a terminal that nobody types at: a program
// that reads it waits, and is stopped at the deadline), or closed.
enum class Input { Empty, Open, Closed };
// Standard output is a pipe that the test reads, a full device, or closed.
// Standard error is always a pipe that the test reads.
enum class Output { Pipe, Full, Closed };

// How long one run may take, and how much it may write to each stream, before
// it is stopped and fails. No program comes near either: every one writes a
// few bytes, and the slowest run on any target, under wine or qemu, ends
// within a second.
const std::chrono::milliseconds runDeadline = std::chrono::seconds(30);
const std::size_t outputBound = 1024 * 1024;
// How long a run that ended may leave what ends with it (a sanitizer's
// symbolizer, whose input the program's end has closed) before what is left
// is ended and the run fails.
const std::chrono::milliseconds runGrace(500);

struct RunRequest {
    std::vector<std::string> command;  // what to start, then its arguments
    Input input = Input::Empty;
    Output output = Output::Pipe;
    std::chrono::milliseconds deadline = runDeadline;
    std::chrono::milliseconds grace = runGrace;
};

// What a run gave. It starts as what no program gives, so a run that could
// not be made or watched to its end matches no expectation.
struct Outcome {
    std::string out;
    std::string err;
    long status = -1;  // exit status, when the process exited
    int signal = -1;   // the signal that ended it, or 0 when it exited
};

// Runs the request to its end. Any call that fails, a run past its deadline
// and a stream past the bound are test failures that say so, and give an
// Outcome with nothing filled in.
Outcome runProgram(const RunRequest &request);

// The messages of those failures, and of a run that ended with processes of
// its own still running, which are ended with it.
std::string stoppedLate(const std::string &program, std::chrono::milliseconds deadline);
std::string stoppedFlooding(const std::string &program, const char *stream);
std::string leftRunning(const std::string &program);

// Text as a program hands it to a text-mode stream, as it reaches the pipe:
// on Windows each newline becomes CR LF.
std::string asWritten(const char *text);

// Facts of this system that the tests need.
const char *lineEnd();         // what a newline becomes in a text-mode stream
bool haveDevFull();            // whether a full device can be given as standard output
const char *startCall();       // the call whose failure means a program could not be started
const char *missingProgram();  // a path where no program is
bool signalsEnd();             // whether a signal can end a process (on Windows none does)
bool anyChildLeft();           // whether a child of this process is still running or unreaped
const char *reapCall();        // the call that, failing, leaves a stopped child behind
const char *stopCall();        // the call that, failing, leaves what a run started running
std::vector<std::uintptr_t> openDescriptors();  // those (on Windows, handles) this process has open, in order
// The descriptors above 2 that this process passes on to whatever it starts,
// a space before each, in the words of the probe's report.
std::string inheritedDescriptors();

// While one stands, this process's own standard input is an open pipe that
// nothing writes to: a program that the harness started with this one's
// standard input, and not the one its case names, would find it open.
class SilentInput {
public:
    SilentInput();
    SilentInput(const SilentInput &) = delete;
    SilentInput &operator=(const SilentInput &) = delete;
    ~SilentInput();

private:
    struct Ends;
    std::unique_ptr<Ends> ends_;
};

// While one stands, every process started holds a copy of its end, and passes
// it on to any it starts: ended() tells whether every one has ended since,
// waiting until the deadline for the last.
class Witness {
public:
    Witness();
    Witness(const Witness &) = delete;
    Witness &operator=(const Witness &) = delete;
    ~Witness();
    bool ended(std::chrono::milliseconds deadline);

private:
    struct Ends;
    std::unique_ptr<Ends> ends_;
};

// Each call that the harness makes to the system goes through a table of its
// own, in the file for each system, so that a test can make any one of them
// fail, in the test process or in a child before it starts the program. A
// fault makes one use of one call, or every use, fail: with an error, or
// interrupted, as the harness retries it where the system may fail it so (a
// signal's EINTR on POSIX; under wine, CreateProcess's ERROR_INTERNAL_ERROR).
enum class Failure { None, Error, Interrupted };

struct Fault {
    const char *call = "";  // a name in the table
    int use = 0;  // which use fails, from 1, counted in each process since the fault was set; or everyUse
    Failure failure = Failure::None;
};
const int everyUse = -1;

void setFault(const Fault &fault);           // Fault() for none
bool faultMade();                            // whether this process has made the fault since it was set
const char *injectedError(Failure failure);  // how the harness's message shows the error of a fault

// The table, in the file for each system: each call, whether the harness
// retries it when it is interrupted, and how often this process made it
// since the fault was set.
struct Call {
    const char *name;
    bool retried;
    std::atomic<int> uses;
};
extern Call systemCalls[];
extern const std::size_t systemCallCount;

// For the table: counts a use of a call, and tells how it is to go.
Failure failureOf(const char *call, std::atomic<int> &uses);

#endif
