// Running a program on Windows: CreateProcess with pipes, a reader thread for
// each, and TerminateProcess for a run past its deadline or bound. Only
// Windows code belongs here; what every system shares is in run_program.cpp.
#include "run_program.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

const char *lineEnd() { return "\r\n"; }

bool haveDevFull() { return false; }

const char *startCall() { return "CreateProcess"; }

const char *missingProgram() { return "C:\\nonexistent\\program.exe"; }

// cmd's own loops: the second types cmd.exe itself over and over.
std::vector<std::string> hangs() {
    return {"C:\\windows\\system32\\cmd.exe", "/c", "for /l %i in (0,0,1) do @rem"};
}

std::vector<std::string> floods() {
    return {"C:\\windows\\system32\\cmd.exe",
            "/c",
            "for /l %i in (0,0,1) do @type C:\\windows\\system32\\cmd.exe"};
}

bool canRun(const std::vector<std::string> &command) {
    return !command.empty() && GetFileAttributesA(command[0].c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A process ended by TerminateProcess leaves nothing to reap.
bool anyChildLeft() { return false; }

namespace {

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

}  // namespace

Outcome runProgram(const RunRequest &request) {
    const std::vector<std::string> &command = request.command;
    const std::chrono::milliseconds deadline = request.deadline;
    const Input input = request.input;
    const Output output = request.output;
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
    // Under wine, a child that dies while wine itself sets it up (its loader
    // now and then fails to reserve the child's memory) makes CreateProcess
    // fail with ERROR_INTERNAL_ERROR. Windows gives that for no ordinary
    // failure to start a program, so such a start is tried three times in all.
    PROCESS_INFORMATION process = {};
    DWORD error = ERROR_INTERNAL_ERROR;
    for (int attempt = 0; attempt < 3 && error == ERROR_INTERNAL_ERROR; ++attempt) {
        error = CreateProcessA(command[0].c_str(),
                               &commandLine[0],
                               nullptr,
                               nullptr,
                               TRUE,
                               0,
                               nullptr,
                               nullptr,
                               &startup,
                               &process)
                    ? ERROR_SUCCESS
                    : GetLastError();
    }
    if (error != ERROR_SUCCESS) {
        ADD_FAILURE() << startCall() << " failed for " << command[0] << ": " << error;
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
