// The runner's launcher on Windows (tests/runner.py): starts one program under
// a condition that only a process inside Windows can set up, and writes how
// the run ended to a report file.
//
//   launcher <report> <input> <output> <deadline ms> <grace ms> <program> [<argument>...]
//
// input is silent (a pipe that this process holds and never writes to), null
// (NUL) or closed (no handle); output is pipe (this process's own standard
// output) or closed; standard error is this process's own. The program runs
// in a job object, which holds all that it starts, and with no error dialog
// (the error mode, which it inherits). The report is one line: exit <status>,
// the program's exit code as it is; late, where the deadline passed; left,
// where the program ended and something of its job was still running after
// the grace; unstarted <error>; or failed <call> <error>. Whatever the run
// leaves running is ended with the job. This process ends with 0 where it
// wrote its report, else 1.
#include "dialogs.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

const char *reportPath = nullptr;

// Writes the report, and ends this process: with 0 where the report was written.
[[noreturn]] void report(const std::string &line) {
    const HANDLE file =
        CreateFileA(reportPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const std::string text = line + "\n";
    const bool done = file != INVALID_HANDLE_VALUE &&
                      WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                      written == text.size();
    const bool closed = file != INVALID_HANDLE_VALUE && CloseHandle(file);
    std::exit(done && closed ? 0 : 1);
}

[[noreturn]] void failed(const char *call) {
    report(std::string("failed ") + call + " " + std::to_string(GetLastError()));
}

// One word of a command line, quoted where it needs to be so that the C
// runtime's parsing gives it back as it was, spaces, quotes and backslashes
// included.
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

// A copy of one of this process's own streams that the program inherits.
void inheritable(DWORD which, Handle &copy) {
    if (!DuplicateHandle(GetCurrentProcess(),
                         GetStdHandle(which),
                         GetCurrentProcess(),
                         copy.out(),
                         0,
                         TRUE,
                         DUPLICATE_SAME_ACCESS)) {
        failed("DuplicateHandle");
    }
}

unsigned long numberOf(const char *text) {
    char *end = nullptr;
    const unsigned long number = std::strtoul(text, &end, 10);
    if (*text == '\0' || *end != '\0') {
        std::fprintf(stderr, "launcher: '%s' is not a number\n", text);
        std::exit(1);
    }
    return number;
}

// Ends every process of the job, and reports why.
[[noreturn]] void endJob(HANDLE job, const char *why) {
    if (!TerminateJobObject(job, 1)) {
        failed("TerminateJobObject");
    }
    report(why);
}

// Processes of the job still running.
DWORD activeIn(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    if (!QueryInformationJobObject(
            job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting, nullptr)) {
        failed("QueryInformationJobObject");
    }
    return accounting.ActiveProcesses;
}

}  // namespace

int main(int argc, char **argv) {
    // First, so that the program inherits the mode: a crash ends it with its
    // status, and opens no dialog or debugger.
    turnOffDialogs();
    if (argc < 7) {
        std::fputs(
            "usage: launcher <report> <input> <output> <deadline ms> <grace ms> <program> [<argument>...]\n",
            stderr);
        return 1;
    }
    reportPath = argv[1];
    const std::string input = argv[2];
    const std::string output = argv[3];
    const ULONGLONG deadline = GetTickCount64() + numberOf(argv[4]);
    const ULONGLONG grace = numberOf(argv[5]);
    if ((input != "silent" && input != "null" && input != "closed") ||
        (output != "pipe" && output != "closed")) {
        std::fprintf(
            stderr, "launcher: no condition has input %s and output %s\n", input.c_str(), output.c_str());
        return 1;
    }

    SECURITY_ATTRIBUTES inheritableAttributes = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // The write end of a silent input is held, and written to never, until
    // this process ends.
    Handle inRead, inWrite, nul, out, err, job;
    HANDLE in = nullptr;
    if (input == "silent") {
        if (!CreatePipe(inRead.out(), inWrite.out(), &inheritableAttributes, 0)) {
            failed("CreatePipe");
        }
        if (!SetHandleInformation(inWrite.get(), HANDLE_FLAG_INHERIT, 0)) {
            failed("SetHandleInformation");
        }
        in = inRead.get();
    } else if (input == "null") {
        *nul.out() = CreateFileA("NUL",
                                 GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inheritableAttributes,
                                 OPEN_EXISTING,
                                 0,
                                 nullptr);
        if (nul.get() == INVALID_HANDLE_VALUE) {
            failed("CreateFile");
        }
        in = nul.get();
    }
    if (output == "pipe") {
        inheritable(STD_OUTPUT_HANDLE, out);
    }
    inheritable(STD_ERROR_HANDLE, err);

    // Whatever is in the job is ended when this process ends, however it ends.
    *job.out() = CreateJobObjectA(nullptr, nullptr);
    if (job.get() == nullptr) {
        failed("CreateJobObject");
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        failed("SetInformationJobObject");
    }

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out.get();
    startup.hStdError = err.get();
    std::string commandLine;
    for (int i = 6; i < argc; ++i) {
        commandLine += (commandLine.empty() ? "" : " ") + quoted(argv[i]);
    }
    // Under wine, a child that dies while wine itself sets it up (its loader
    // now and then fails to reserve the child's memory) makes CreateProcess
    // fail with ERROR_INTERNAL_ERROR. Windows gives that for no ordinary
    // failure to start a program, so such a start is tried three times in all.
    // Suspended, so that it starts nothing before it is in the job.
    PROCESS_INFORMATION process = {};
    DWORD error = ERROR_INTERNAL_ERROR;
    for (int attempt = 0; attempt < 3 && error == ERROR_INTERNAL_ERROR; ++attempt) {
        error = CreateProcessA(argv[6],
                               &commandLine[0],
                               nullptr,
                               nullptr,
                               TRUE,
                               CREATE_SUSPENDED,
                               nullptr,
                               nullptr,
                               &startup,
                               &process)
                    ? ERROR_SUCCESS
                    : GetLastError();
    }
    if (error != ERROR_SUCCESS) {
        report("unstarted " + std::to_string(error));
    }
    Handle thread, child;
    *thread.out() = process.hThread;
    *child.out() = process.hProcess;
    if (!AssignProcessToJobObject(job.get(), child.get())) {
        const DWORD why = GetLastError();
        (void)TerminateProcess(child.get(), 1);
        SetLastError(why);
        failed("AssignProcessToJobObject");
    }
    if (ResumeThread(thread.get()) == DWORD(-1)) {
        failed("ResumeThread");
    }
    // The program holds its own copies now.
    inRead.reset();
    nul.reset();
    out.reset();
    err.reset();

    const ULONGLONG now = GetTickCount64();
    const DWORD waited =
        WaitForSingleObject(child.get(), now < deadline ? static_cast<DWORD>(deadline - now) : 0);
    if (waited == WAIT_TIMEOUT) {
        endJob(job.get(), "late");
    }
    if (waited != WAIT_OBJECT_0) {
        failed("WaitForSingleObject");
    }
    DWORD status = 0;
    if (!GetExitCodeProcess(child.get(), &status)) {
        failed("GetExitCodeProcess");
    }
    // Ended by itself, it must leave nothing of its job running once the
    // grace is over, nor at the deadline: what is left then is ended with
    // the job.
    const ULONGLONG end = GetTickCount64() + grace;
    while (activeIn(job.get()) != 0) {
        const ULONGLONG time = GetTickCount64();
        if (time >= deadline) {
            endJob(job.get(), "late");
        }
        if (time >= end) {
            endJob(job.get(), "left");
        }
        Sleep(5);
    }
    report("exit " + std::to_string(status));
}
