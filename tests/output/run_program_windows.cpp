// Running a program on Windows: CreateProcess with pipes, in a job object
// that holds all that it starts, a reader thread for each pipe, and
// TerminateJobObject for a run past its deadline or bound. Only Windows code
// belongs here; what every system shares is in run_program.cpp.
#include "run_program.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

const char *lineEnd() { return "\r\n"; }

bool haveDevFull() { return false; }

const char *startCall() { return "CreateProcess"; }

const char *missingProgram() { return "C:\\nonexistent\\program.exe"; }

bool signalsEnd() { return false; }

const char *reapCall() { return "TerminateJobObject"; }

const char *stopCall() { return "TerminateJobObject"; }

// ERROR_INTERNAL_ERROR or ERROR_GEN_FAILURE, as a failure's message shows it.
const char *injectedError(Failure failure) { return failure == Failure::Interrupted ? "1359" : "31"; }
static_assert(ERROR_INTERNAL_ERROR == 1359 && ERROR_GEN_FAILURE == 31, "the texts above are these errors");

// Found by asking after each value a handle can have (a multiple of 4):
// wine's GetProcessHandleCount counts none. A test process has far fewer
// than 4096.
std::vector<std::uintptr_t> openDescriptors() {
    std::vector<std::uintptr_t> open;
    DWORD flags = 0;
    for (std::uintptr_t value = 4; value < 4 * 4096; value += 4) {
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            open.push_back(value);
        }
    }
    return open;
}

// Windows passes a program no descriptors beyond its three streams; the probe
// does not look for any.
std::string inheritedDescriptors() { return " not looked at"; }

namespace {

// Closes a handle when it goes out of scope, on every path.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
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

}  // namespace

// A process ended is gone, with nothing to reap: a child is left while it runs.
bool anyChildLeft() {
    const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (snapshot.get() == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "CreateToolhelp32Snapshot failed: " << GetLastError();
        return true;
    }
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.get(), &entry); more;
         more = Process32Next(snapshot.get(), &entry)) {
        if (entry.th32ParentProcessID != GetCurrentProcessId()) {
            continue;
        }
        // Under wine a child that has just ended can still be listed.
        const Handle child(OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID));
        if (child.get() != nullptr && WaitForSingleObject(child.get(), 0) == WAIT_TIMEOUT) {
            return true;
        }
    }
    return false;
}

namespace {

enum Index {
    MakePipe,
    SetInformation,
    OpenNul,
    MakeJob,
    StartProcess,
    Assign,
    Resume,
    StartThread,
    Read,
    Wait,
    ExitCode,
    QueryJob,
    Terminate,
};

// Makes the call, unless a test has this use fail: then it returns failed
// and sets the last error, as the call itself does. A start that wine retries
// fails with ERROR_INTERNAL_ERROR.
template <typename Result, typename Make>
Result through(Index index, Result failed, Make make) {
    Call &call = systemCalls[index];
    const Failure failure = failureOf(call.name, call.uses);
    if (failure == Failure::None) {
        return make();
    }
    SetLastError(failure == Failure::Interrupted ? ERROR_INTERNAL_ERROR : ERROR_GEN_FAILURE);
    return failed;
}

template <typename Make>
BOOL succeeds(Index index, Make make) {
    return through(index, FALSE, make);
}

}  // namespace

// The table, one entry for each Index, in its order.
Call systemCalls[] = {
    {"CreatePipe", false, {}},
    {"SetHandleInformation", false, {}},
    {"CreateFile", false, {}},
    {"CreateJobObject", false, {}},
    {"CreateProcess", true, {}},
    {"AssignProcessToJobObject", false, {}},
    {"ResumeThread", false, {}},
    {"CreateThread", false, {}},
    {"ReadFile", false, {}},
    {"WaitForMultipleObjects", false, {}},
    {"GetExitCodeProcess", false, {}},
    {"QueryInformationJobObject", false, {}},
    {"TerminateJobObject", false, {}},
};
const std::size_t systemCallCount = sizeof systemCalls / sizeof systemCalls[0];

struct SilentInput::Ends {
    Handle read;
    Handle write;
    HANDLE saved = nullptr;  // this process's own standard input
};

SilentInput::SilentInput() : ends_(new Ends) {
    SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    ends_->saved = GetStdHandle(STD_INPUT_HANDLE);
    if (!CreatePipe(ends_->read.out(), ends_->write.out(), &inheritable, 0) ||
        !SetHandleInformation(ends_->write.get(), HANDLE_FLAG_INHERIT, 0) ||
        !SetStdHandle(STD_INPUT_HANDLE, ends_->read.get())) {
        ADD_FAILURE() << "a silent standard input could not be made: " << GetLastError();
    }
}

SilentInput::~SilentInput() { (void)SetStdHandle(STD_INPUT_HANDLE, ends_->saved); }

// Only the write end is inherited.
struct Witness::Ends {
    Handle read;
    Handle write;
};

Witness::Witness() : ends_(new Ends) {
    SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(ends_->read.out(), ends_->write.out(), &inheritable, 0) ||
        !SetHandleInformation(ends_->read.get(), HANDLE_FLAG_INHERIT, 0)) {
        ADD_FAILURE() << "the witness's pipe could not be made: " << GetLastError();
        ends_->read.reset();
    }
}

Witness::~Witness() = default;

bool Witness::ended(std::chrono::milliseconds deadline) {
    if (ends_->read.get() == nullptr) {
        return false;
    }
    ends_->write.reset();
    const auto end = std::chrono::steady_clock::now() + deadline;
    do {
        if (!PeekNamedPipe(ends_->read.get(), nullptr, 0, nullptr, nullptr, nullptr)) {
            return GetLastError() == ERROR_BROKEN_PIPE;
        }
        Sleep(10);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

namespace {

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

// Ends every process in the job, where it has not been ended yet: on every
// path that leaves before the run has ended by itself, so that the pipes
// break and their readers end.
class JobKiller {
public:
    explicit JobKiller(HANDLE job) : job_(job) {}
    JobKiller(const JobKiller &) = delete;
    JobKiller &operator=(const JobKiller &) = delete;
    ~JobKiller() { kill(); }
    void kill() {
        if (job_ != nullptr && !succeeds(Terminate, [&] { return TerminateJobObject(job_, 1); })) {
            ADD_FAILURE() << "TerminateJobObject failed: " << GetLastError();
        }
        job_ = nullptr;
    }
    void ended() { job_ = nullptr; }

private:
    HANDLE job_;
};

// Reads one pipe to its end on a thread of its own. Past the bound, or when
// reading fails, it stops and ends the job, so that nothing waits on it.
class PipeReader {
public:
    enum class End { Drained, Bound, Failed };

    PipeReader(HANDLE pipe, HANDLE job, std::string &sink) : pipe_(pipe), job_(job), sink_(sink) {}
    PipeReader(const PipeReader &) = delete;
    PipeReader &operator=(const PipeReader &) = delete;
    ~PipeReader() { join(); }

    bool start() {
        *thread_.out() = through(StartThread, HANDLE(nullptr), [this] {
            return CreateThread(nullptr, 0, &PipeReader::run, this, 0, nullptr);
        });
        if (thread_.get() == nullptr) {
            ADD_FAILURE() << "CreateThread failed: " << GetLastError();
            return false;
        }
        return true;
    }
    HANDLE thread() const { return thread_.get(); }
    End end() const { return end_; }
    DWORD error() const { return error_; }

    // Returns once the pipe has been read to its end, or reading has stopped.
    void join() {
        if (thread_.get() != nullptr) {
            WaitForSingleObject(thread_.get(), INFINITE);
            thread_.reset();
        }
    }

private:
    static DWORD WINAPI run(void *reader) {
        static_cast<PipeReader *>(reader)->read();
        return 0;
    }

    void read() {
        End end = End::Failed;
        try {
            char buffer[4096];
            DWORD count = 0;
            for (;;) {
                if (!succeeds(Read,
                              [&] { return ReadFile(pipe_, buffer, sizeof buffer, &count, nullptr); })) {
                    error_ = GetLastError();
                    end = error_ == ERROR_BROKEN_PIPE ? End::Drained : End::Failed;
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
        // Where this fails, the run goes on to its deadline, and is ended there.
        if (end != End::Drained) {
            (void)TerminateJobObject(job_, 1);
        }
        end_ = end;
    }

    HANDLE pipe_;
    HANDLE job_;
    std::string &sink_;
    End end_ = End::Failed;
    DWORD error_ = 0;
    Handle thread_;
};

}  // namespace

Outcome runProgram(const RunRequest &request) {
    const std::vector<std::string> &command = request.command;
    const std::chrono::milliseconds deadline = request.deadline;
    const Input input = request.input;
    const Output output = request.output;
    if (command.empty()) {
        ADD_FAILURE() << "no command to run";
        return {};
    }
    if (output == Output::Full) {
        ADD_FAILURE() << "Windows has no /dev/full";
        return {};
    }
    SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // The write end of standard input's pipe, where it has one, is held, and
    // written to never, until the run has ended.
    Handle inRead, inWrite, outRead, outWrite, errRead, errWrite, nul, job;
    if ((input == Input::Open &&
         !succeeds(MakePipe, [&] { return CreatePipe(inRead.out(), inWrite.out(), &inheritable, 0); })) ||
        !succeeds(MakePipe, [&] { return CreatePipe(outRead.out(), outWrite.out(), &inheritable, 0); }) ||
        !succeeds(MakePipe, [&] { return CreatePipe(errRead.out(), errWrite.out(), &inheritable, 0); })) {
        ADD_FAILURE() << "CreatePipe failed: " << GetLastError();
        return {};
    }
    // Only the child's ends are inherited.
    if ((input == Input::Open &&
         !succeeds(SetInformation,
                   [&] { return SetHandleInformation(inWrite.get(), HANDLE_FLAG_INHERIT, 0); })) ||
        !succeeds(SetInformation,
                  [&] { return SetHandleInformation(outRead.get(), HANDLE_FLAG_INHERIT, 0); }) ||
        !succeeds(SetInformation,
                  [&] { return SetHandleInformation(errRead.get(), HANDLE_FLAG_INHERIT, 0); })) {
        ADD_FAILURE() << "SetHandleInformation failed: " << GetLastError();
        return {};
    }
    *nul.out() = through(OpenNul, INVALID_HANDLE_VALUE, [&] {
        return CreateFileA(
            "NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr);
    });
    if (nul.get() == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "CreateFile failed for NUL: " << GetLastError();
        return {};
    }
    *job.out() = through(MakeJob, HANDLE(nullptr), [] { return CreateJobObjectA(nullptr, nullptr); });
    if (job.get() == nullptr) {
        ADD_FAILURE() << "CreateJobObject failed: " << GetLastError();
        return {};
    }

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input == Input::Closed ? nullptr : input == Input::Open ? inRead.get() : nul.get();
    startup.hStdOutput = output == Output::Pipe ? outWrite.get() : nullptr;
    startup.hStdError = errWrite.get();

    std::string commandLine;
    for (const std::string &word : command) {
        commandLine += (commandLine.empty() ? "" : " ") + quoted(word);
    }
    // Under wine, a child that dies while wine itself sets it up (its loader
    // now and then fails to reserve the child's memory) makes CreateProcess
    // fail with ERROR_INTERNAL_ERROR. Windows gives that for no ordinary
    // failure to start a program, so such a start is tried three times in all.
    // Suspended, so that it starts nothing before it is in the job.
    PROCESS_INFORMATION process = {};
    DWORD error = ERROR_INTERNAL_ERROR;
    for (int attempt = 0; attempt < 3 && error == ERROR_INTERNAL_ERROR; ++attempt) {
        error = succeeds(StartProcess,
                         [&] {
                             return CreateProcessA(command[0].c_str(),
                                                   &commandLine[0],
                                                   nullptr,
                                                   nullptr,
                                                   TRUE,
                                                   CREATE_SUSPENDED,
                                                   nullptr,
                                                   nullptr,
                                                   &startup,
                                                   &process);
                         })
                    ? ERROR_SUCCESS
                    : GetLastError();
    }
    if (error != ERROR_SUCCESS) {
        ADD_FAILURE() << startCall() << " failed for " << command[0] << ": " << error;
        return {};
    }
    Handle thread(process.hThread), child(process.hProcess);
    Outcome result;
    // Both pipes are drained at once, so a child filling one cannot stall.
    // Destroyed in reverse: the job is ended before the readers are joined.
    PipeReader outReader(outRead.get(), job.get(), result.out);
    PipeReader errReader(errRead.get(), job.get(), result.err);
    JobKiller killer(job.get());
    if (!succeeds(Assign, [&] { return AssignProcessToJobObject(job.get(), child.get()); })) {
        ADD_FAILURE() << "AssignProcessToJobObject failed: " << GetLastError();
        // Outside the job, it is ended alone: a suspended child of this
        // process, which can be.
        (void)TerminateProcess(child.get(), 1);
        return {};
    }
    if (through(Resume, DWORD(-1), [&] { return ResumeThread(thread.get()); }) == DWORD(-1)) {
        ADD_FAILURE() << "ResumeThread failed: " << GetLastError();
        return {};
    }
    // The child holds its own copies now; ours would keep the pipes open.
    inRead.reset();
    outWrite.reset();
    errWrite.reset();
    nul.reset();
    if (!outReader.start() || !errReader.start()) {
        return {};
    }
    // The run has ended when the child has, and both pipes, which whatever it
    // started may still hold.
    const HANDLE ends[] = {child.get(), outReader.thread(), errReader.thread()};
    const DWORD waited = through(Wait, WAIT_FAILED, [&] {
        return WaitForMultipleObjects(3, ends, TRUE, static_cast<DWORD>(deadline.count()));
    });
    if (waited == WAIT_TIMEOUT) {
        ADD_FAILURE() << stoppedLate(command[0], deadline);
        return {};
    }
    if (waited == WAIT_FAILED) {
        ADD_FAILURE() << "WaitForMultipleObjects failed: " << GetLastError();
        return {};
    }
    // Ended by itself, it must have left nothing of its job running once its
    // grace is over: what is left then is ended with the job, and the run fails.
    const std::chrono::steady_clock::time_point grace = std::chrono::steady_clock::now() + request.grace;
    for (;;) {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
        if (!succeeds(QueryJob, [&] {
                return QueryInformationJobObject(
                    job.get(), JobObjectBasicAccountingInformation, &accounting, sizeof accounting, nullptr);
            })) {
            ADD_FAILURE() << "QueryInformationJobObject failed: " << GetLastError();
            return {};
        }
        if (accounting.ActiveProcesses == 0) {
            break;
        }
        if (std::chrono::steady_clock::now() >= grace) {
            ADD_FAILURE() << leftRunning(command[0]);
            return {};
        }
        Sleep(5);
    }
    killer.ended();
    const PipeReader::End outEnd = outReader.end();
    const PipeReader::End errEnd = errReader.end();
    if (outEnd == PipeReader::End::Bound || errEnd == PipeReader::End::Bound) {
        ADD_FAILURE() << stoppedFlooding(
            command[0], outEnd == PipeReader::End::Bound ? "standard output" : "standard error");
        return {};
    }
    if (outEnd != PipeReader::End::Drained || errEnd != PipeReader::End::Drained) {
        ADD_FAILURE() << "ReadFile failed for " << command[0] << ": "
                      << (outEnd != PipeReader::End::Drained ? outReader.error() : errReader.error());
        return {};
    }
    DWORD status = 0;
    if (!succeeds(ExitCode, [&] { return GetExitCodeProcess(child.get(), &status); })) {
        ADD_FAILURE() << "GetExitCodeProcess failed: " << GetLastError();
        return {};
    }
    result.status = static_cast<long>(status);
    result.signal = 0;
    return result;
}
