// The runner's probe (tests/runner.py), started exactly as the programs are.
//
// Given no arguments, or any that do not start with --do, it reports what it
// was given, so that the runner's tests can prove each condition it sets up.
// The report goes to standard error, the one stream that every condition
// gives a pipe: each argument, then whether standard input is open with
// nothing to read, or what reading it gave, what writing to standard output
// gave, and what else the process was given: on POSIX its descriptors above
// 2, whether it leads a session of its own, its core file limit, which
// signals are ignored and which are blocked; on Windows its error mode, read
// before the probe sets its own.
//
// Given --do, it carries out the steps that follow, in order, so that the
// tests can prove that the runner reports each way a run can go:
//   out HEX, err HEX      write these bytes (two hex digits each) to the stream
//   fill out|err COUNT    write COUNT bytes to the stream
//   flood out|err         write to the stream without end
//   close out|err         close the stream, and go on
//   sleep MS              wait MS milliseconds
//   hang                  wait without end
//   read                  read standard input to its end
//   grandchild MS         start a copy of itself that holds the streams,
//                         waits MS milliseconds and ends; and go on
//   escape MS             start a child that leaves the probe's session
//                         and closes its streams, waits MS milliseconds
//                         and ends; and go on (POSIX)
//   die ABRT|SEGV|KILL    end by that signal, or as an abort does on Windows
//   exit N                end with status N
// A step it cannot read ends it with status 2 and says why.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#ifdef _WIN32
#include "dialogs.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// What each system does its own way: what the process sets up first, raw
// writes, with no newline made into anything else, closing a stream, and a
// grandchild. A write to a pipe is whole or fails, as nothing interrupts it.
#ifdef _WIN32
// The mode that the process was started with, before it sets its own.
UINT startedWithErrorMode = 0;

void prepareProcess() {
    startedWithErrorMode = GetErrorMode();
    turnOffDialogs();
}

void rawStreams() {
    (void)_setmode(1, _O_BINARY);
    (void)_setmode(2, _O_BINARY);
}

// Through the system's handles, not the C runtime's descriptors: the runtime
// takes a write to a descriptor it has closed for a caller's error, and calls
// its handler for invalid parameters, where a write to a closed handle fails.
DWORD handleOf(int fd) { return fd == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE; }

bool writeSome(int fd, const char *bytes, std::size_t size) {
    DWORD written = 0;
    return WriteFile(GetStdHandle(handleOf(fd)), bytes, static_cast<DWORD>(size), &written, nullptr) &&
           written == size;
}

void closeStream(int fd) {
    (void)CloseHandle(GetStdHandle(handleOf(fd)));
    (void)SetStdHandle(handleOf(fd), nullptr);
}

// The copy inherits every handle that the probe inherited, its pipes among them.
bool startGrandchild(unsigned long ms) {
    char self[MAX_PATH];
    const DWORD size = GetModuleFileNameA(nullptr, self, MAX_PATH);
    if (size == 0 || size == MAX_PATH) {
        return false;
    }
    std::string commandLine = std::string("\"") + self + "\" --do sleep " + std::to_string(ms);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(
            self, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool startEscapee(unsigned long) { return false; }

// A Windows program is passed no descriptors beyond its three streams, and
// has no core files or signals but raise()'s.
std::string given() { return "error mode: " + std::to_string(startedWithErrorMode) + "\n"; }

// A pipe with nothing in it, whose writer has not closed it.
bool inputWaits() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD available = 0;
    return input != nullptr && input != INVALID_HANDLE_VALUE && GetFileType(input) == FILE_TYPE_PIPE &&
           PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) && available == 0;
}
#else
void prepareProcess() {}

void rawStreams() {}

bool writeSome(int fd, const char *bytes, std::size_t size) {
    return write(fd, bytes, size) == static_cast<ssize_t>(size);
}

void closeStream(int fd) { (void)close(fd); }

void waitFor(unsigned long ms);

bool startGrandchild(unsigned long ms) {
    const pid_t pid = fork();
    if (pid == 0) {
        waitFor(ms);
        _exit(0);
    }
    return pid > 0;
}

bool startEscapee(unsigned long ms) {
    const pid_t pid = fork();
    if (pid == 0) {
        (void)setsid();
        for (int fd = 0; fd < 3; ++fd) {
            (void)close(fd);
        }
        waitFor(ms);
        _exit(0);
    }
    return pid > 0;
}

std::string given() {
    std::string list;
    for (int fd = 3; fd < 1024; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) {
            list += " " + std::to_string(fd);
        }
    }
    std::string text = "descriptors above 2:" + (list.empty() ? std::string(" none") : list) + "\n";
    text += getsid(0) == getpid() && getpgrp() == getpid() ? "session: its own\n" : "session: another's\n";
    rlimit core = {};
    text += "core file limit: ";
    if (getrlimit(RLIMIT_CORE, &core) != 0) {
        text += "unknown";
    } else {
        text += core.rlim_cur == RLIM_INFINITY ? "unlimited" : std::to_string(core.rlim_cur);
    }
    sigset_t blocked;
    if (sigprocmask(SIG_BLOCK, nullptr, &blocked) != 0) {
        return text + "\nsignals: unknown\n";
    }
    // Ignored, rather than handled: a handler, such as a sanitizer's, is the
    // program's own, and none passes through exec.
    std::string ignored;
    std::string masked;
    for (int signal = 1; signal < 32; ++signal) {
        struct sigaction action = {};
        if (sigaction(signal, nullptr, &action) != 0) {
            ignored += " " + std::to_string(signal) + " (unknown)";
        } else if ((action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN) {
            ignored += " " + std::to_string(signal);
        }
        if (sigismember(&blocked, signal) == 1) {
            masked += " " + std::to_string(signal);
        }
    }
    return text + "\nsignals ignored:" + (ignored.empty() ? " none" : ignored) +
           "\nsignals blocked:" + (masked.empty() ? " none" : masked) + "\n";
}

// Open, with nothing to read yet and no end: the null device and a closed
// descriptor are ready at once.
bool inputWaits() {
    pollfd input = {0, POLLIN, 0};
    return poll(&input, 1, 0) == 0;
}
#endif

void waitFor(unsigned long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

[[noreturn]] void fail(const std::string &why) {
    const std::string line = "probe: " + why + "\n";
    (void)writeSome(2, line.data(), line.size());
    std::_Exit(2);
}

int streamOf(const std::string &name) {
    if (name == "out") {
        return 1;
    }
    if (name == "err") {
        return 2;
    }
    fail("no stream named '" + name + "'");
}

unsigned long numberOf(const std::string &text) {
    char *end = nullptr;
    errno = 0;
    const unsigned long number = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0) {
        fail("'" + text + "' is not a number");
    }
    return number;
}

std::string bytesOf(const std::string &hex) {
    const char *digits = "0123456789abcdef";
    if (hex.size() % 2 != 0) {
        fail("'" + hex + "' is not hex");
    }
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const char *high = std::strchr(digits, hex[i]);
        const char *low = std::strchr(digits, hex[i + 1]);
        if (high == nullptr || low == nullptr) {
            fail("'" + hex + "' is not hex");
        }
        bytes += static_cast<char>((high - digits) * 16 + (low - digits));
    }
    return bytes;
}

void writeBytes(int fd, const std::string &bytes) {
    if (!writeSome(fd, bytes.data(), bytes.size())) {
        fail("a write failed");
    }
}

int signalOf(const std::string &name) {
    if (name == "ABRT") {
        return SIGABRT;
    }
    if (name == "SEGV") {
        return SIGSEGV;
    }
#ifdef SIGKILL
    if (name == "KILL") {
        return SIGKILL;
    }
#endif
    fail("no signal named '" + name + "' here");
}

// No core file limit and no blocked signal of its own: those are the runner's
// to set. On Windows raise() ends the process with status 3, as abort() does.
[[noreturn]] void die(int signal) {
    (void)std::signal(signal, SIG_DFL);
    (void)std::raise(signal);
    fail("raise() returned");
}

// Carries out the steps in argv[first...], and ends with status 0 after the last.
int act(char **argv, int first, int argc) {
    rawStreams();
    int i = first;
    // The next word of the current step.
    auto word = [&]() -> std::string {
        if (i >= argc) {
            fail("a step lacks a word");
        }
        return argv[i++];
    };
    while (i < argc) {
        const std::string step = word();
        if (step == "out" || step == "err") {
            writeBytes(streamOf(step), bytesOf(word()));
        } else if (step == "fill") {
            const int fd = streamOf(word());
            writeBytes(fd, std::string(numberOf(word()), 'x'));
        } else if (step == "flood") {
            const int fd = streamOf(word());
            const std::string block(4096, 'y');
            for (;;) {
                writeBytes(fd, block);
            }
        } else if (step == "close") {
            closeStream(streamOf(word()));
        } else if (step == "sleep") {
            waitFor(numberOf(word()));
        } else if (step == "read") {
            while (std::getchar() != EOF) {
            }
        } else if (step == "hang") {
            for (;;) {
                waitFor(1000);
            }
        } else if (step == "grandchild") {
            if (!startGrandchild(numberOf(word()))) {
                fail("the grandchild could not be started");
            }
        } else if (step == "escape") {
            if (!startEscapee(numberOf(word()))) {
                fail("no child could leave the session");
            }
        } else if (step == "die") {
            die(signalOf(word()));
        } else if (step == "exit") {
            std::exit(static_cast<int>(numberOf(word())));
        } else {
            fail("no step named '" + step + "'");
        }
    }
    return 0;
}

int report(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        std::fprintf(stderr, "argument [%s]\n", argv[i]);
    }

    // Read only where reading would not wait: an open pipe that nothing is
    // written to would hold the probe until its deadline.
    if (inputWaits()) {
        std::fprintf(stderr, "input: open, and nothing to read\n");
    } else if (std::getchar() != EOF) {
        std::fprintf(stderr, "input: data\n");
    } else if (!std::ferror(stdin)) {
        std::fprintf(stderr, "input: end of file\n");
    } else if (errno == EBADF) {
        std::fprintf(stderr, "input: closed\n");
    } else {
        std::fprintf(stderr, "input: failed, errno %d\n", errno);
    }

    // Buffered, so the failure, if any, comes with the flush.
    if (std::fputs("probe\n", stdout) != EOF && std::fflush(stdout) == 0) {
        std::fprintf(stderr, "output: written\n");
    } else if (errno == EBADF) {
        std::fprintf(stderr, "output: closed\n");
    } else if (errno == ENOSPC) {
        std::fprintf(stderr, "output: full\n");
    } else {
        std::fprintf(stderr, "output: failed, errno %d\n", errno);
    }
    std::fputs(given().c_str(), stderr);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    prepareProcess();
    if (argc > 1 && std::strcmp(argv[1], "--do") == 0) {
        return act(argv, 2, argc);
    }
    return report(argc, argv);
}
