// The part of running a program that is the same on every system.
#include "run_program.h"

#include <cstring>

std::string stoppedLate(const std::string &program, std::chrono::milliseconds deadline) {
    return program + " did not end within " + std::to_string(deadline.count()) + " ms, and was killed";
}

std::string stoppedFlooding(const std::string &program, const char *stream) {
    return program + " wrote more than " + std::to_string(outputBound) + " bytes to " + stream +
           ", and was killed";
}

std::string leftRunning(const std::string &program) {
    return program + " ended, and left processes that it started running: they were ended";
}

std::string asWritten(const char *text) {
    std::string written;
    for (const char *c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            written += lineEnd();
        } else {
            written += *c;
        }
    }
    return written;
}

namespace {

Fault fault;
std::atomic<bool> made(false);

}  // namespace

void setFault(const Fault &next) {
    fault = next;
    made = false;
    for (std::size_t i = 0; i < systemCallCount; ++i) {
        systemCalls[i].uses = 0;
    }
}

bool faultMade() { return made; }

// Allocates nothing: a child runs it between fork and exec. Atomic, as the
// Windows harness reads its pipes on threads of their own.
Failure failureOf(const char *call, std::atomic<int> &uses) {
    const int use = ++uses;
    if ((use != fault.use && fault.use != everyUse) || std::strcmp(call, fault.call) != 0) {
        return Failure::None;
    }
    made = true;
    return fault.failure;
}
