/*
 * Compiles a whole program into the test by including its source, then checks how its Complex type
 * prints and adds. Results are observed only as text: a helper captures std::cout while display()
 * runs, and each test compares the captured line. The last test runs the program's own entry point
 * under the same capture.
 */
#include <gtest/gtest.h>

#include "stream_capture.h"

#include <climits>
#include <iostream>
#include <string>

// Without the rename, the program's main would be the test binary's main and could not be called
// from a test. Under its new name it also loses main's implicit return 0, so it has to return a
// value itself.
#define main complex_sum_member_main
#include <complex_sum_member.cpp>
#undef main

namespace {

std::string displayed(Complex number) {
    // The redirection must be in place before display() writes. The returned string is built
    // before the destructor gives std::cout its old buffer back.
    StreamCapture out(std::cout);
    number.display();
    return out.text();
}

TEST(Complex, DisplaysBothPartsWithTheirOwnSigns) {
    struct Case {
        Complex number;
        const char *line;
    };
    const Case cases[] = {
        {{20, 60}, "The no. is20 + 60i\n"},
        {{3, -5}, "The no. is3 + -5i\n"},
        {{-3, 5}, "The no. is-3 + 5i\n"},
        {{0, 0}, "The no. is0 + 0i\n"},
        {{0, 1}, "The no. is0 + 1i\n"},
        {{INT_MIN, INT_MAX}, "The no. is-2147483648 + 2147483647i\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(displayed(c.number), c.line);
    }
}

// Called in its own form, so this fails to compile unless operator+ is a member.
TEST(Complex, MemberOperatorAddsPartByPart) {
    EXPECT_EQ(displayed(Complex(10, 20).operator+(Complex(10, 40))), "The no. is20 + 60i\n");
    EXPECT_EQ(displayed(Complex(-7, 3).operator+(Complex(2, -8))), "The no. is-5 + -5i\n");
}

TEST(Complex, AddingANumberToItselfDoublesItAndLeavesItUnchanged) {
    Complex number(21, -4);
    Complex sum = number + number;
    EXPECT_EQ(displayed(sum), "The no. is42 + -8i\n");
    EXPECT_EQ(displayed(number), "The no. is21 + -4i\n");
}

TEST(Complex, PartsWrapOnOverflow) {
    // INT_MAX + 1 becomes INT_MIN and INT_MIN - 1 becomes INT_MAX. Standard C++ leaves signed
    // overflow undefined, so these values depend on a build where int arithmetic wraps.
    EXPECT_EQ(displayed(Complex(INT_MAX, INT_MIN) + Complex(1, -1)), "The no. is-2147483648 + 2147483647i\n");
    EXPECT_EQ(displayed(Complex(INT_MIN, INT_MAX) + Complex(INT_MIN, INT_MAX)), "The no. is0 + -2i\n");
}

TEST(Driver, DisplaysTheSum) {
    StreamCapture out(std::cout);
    EXPECT_EQ(complex_sum_member_main(), 0);
    EXPECT_EQ(out.text(), "The no. is20 + 60i\n");
}

}  // namespace
