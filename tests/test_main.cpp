// The main of every test binary.
#include <gtest/gtest.h>

#include "test_process.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace {

// The one list of the tests that may skip, each where and why. A skip
// anywhere else is a failure: a test that could run and did not would pass
// having proved nothing.
struct AllowedSkip {
    const char *test;  // the full name, or its start where it ends with '*'
    bool here;
    const char *why;
};

// What the process ends with where every test that ran skipped as allowed.
const int allowedSkipStatus = ALLOWED_SKIP_STATUS;

const AllowedSkip allowedSkips[] = {
    {"Stack.CapacityBeyondTheLargestArrayIsABadLength",
     sizeof(std::ptrdiff_t) > 4,
     "on a 64-bit target every int capacity fits in an array"},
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
    prepareTestProcess();
    testing::InitGoogleTest(&argc, argv);
    // Added last, it sees each test's end first.
    testing::UnitTest::GetInstance()->listeners().Append(new SkipGuard);
    const int failed = RUN_ALL_TESTS();
    const testing::UnitTest &tests = *testing::UnitTest::GetInstance();
    // A filter that selects no test would otherwise pass, having run nothing.
    if (!GTEST_FLAG_GET(list_tests) && tests.test_to_run_count() == 0) {
        std::fprintf(stderr, "no test was selected to run\n");
        return 1;
    }
    // Where every test that ran skipped as the list allows, the process says
    // so by its status alone (CTest's SKIP_RETURN_CODE): no text that a test
    // prints can make a result a skip.
    if (failed == 0 && tests.test_to_run_count() > 0 &&
        tests.skipped_test_count() == tests.test_to_run_count()) {
        return allowedSkipStatus;
    }
    return failed;
}
