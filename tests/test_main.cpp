// The main of every test binary.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// The one list of the tests that may skip, each where and why. A skip
// anywhere else is a failure: a test that could run and did not would pass
// having proved nothing.
struct AllowedSkip {
    const char *test;  // the full name, or its start where it ends with '*'
    bool here;
    const char *why;
};

// Whether the system has a /dev/full: tests/CMakeLists.txt says, by platform.
const bool noDevFull = HAVE_DEV_FULL == 0;

const AllowedSkip allowedSkips[] = {
    {"Stack.CapacityBeyondTheLargestArrayIsABadLength",
     sizeof(std::ptrdiff_t) > 4,
     "on a 64-bit target every int capacity fits in an array"},
    {"Programs/ProgramOutput.EndsTheSameWhenStandardOutputIsFull/*",
     noDevFull,
     "Windows and macOS have no /dev/full"},
    {"Probe/RunCondition.IsWhatTheProbeGets/standard_output_full",
     noDevFull,
     "Windows and macOS have no /dev/full"},
};

bool allowedToSkip(const std::string &name) {
    for (const AllowedSkip &skip : allowedSkips) {
        const std::string test = skip.test;
        const bool matches = test.back() == '*'
                                 ? name.compare(0, test.size() - 1, test, 0, test.size() - 1) == 0
                                 : name == test;
        if (matches) {
            return skip.here;
        }
    }
    return false;
}

// Turns a skip that this system does not allow into a failure of the test,
// before the result is printed: so neither GoogleTest nor CTest shows it as
// skipped.
class SkipGuard : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo &info) override {
        const std::string name = std::string(info.test_suite_name()) + "." + info.name();
        if (info.result()->Skipped() && !allowedToSkip(name)) {
            ADD_FAILURE() << name << " skipped, but it can run here and must";
        }
    }
};

}  // namespace

int main(int argc, char **argv) {
#ifdef _WIN32
    // GoogleTest's own report with bare newlines: CMake reads the list of
    // tests line by line and would keep a carriage return on each name.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    testing::InitGoogleTest(&argc, argv);
    // Added last, it sees each test's end first.
    testing::UnitTest::GetInstance()->listeners().Append(new SkipGuard);
    const int failed = RUN_ALL_TESTS();
    // A filter that selects no test would otherwise pass, having run nothing.
    if (!GTEST_FLAG_GET(list_tests) && testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "no test was selected to run\n");
        return 1;
    }
    return failed;
}
