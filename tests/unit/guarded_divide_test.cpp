/*
 * Checks an integer division function, taken from a program included as source, over ordinary
 * quotients, the limits of int and a zero divisor. Quotients are compared directly, while the zero
 * divisor is expected to end in an exception instead of a result. The program's entry point is run
 * last, with std::cout captured.
 */
#include <gtest/gtest.h>

#include "stream_capture.h"

#include <climits>
#include <iostream>

#define main guarded_divide_main
#include <guarded_divide.cpp>
#undef main

namespace {

TEST(Divide, TruncatesTowardZero) {
    struct Case {
        int dividend;
        int divisor;
        int quotient;
    };
    // Negative rows tell truncation from flooring: -7 / 2 is -3.5, which gives -3 here and would
    // give -4 if rounded down.
    const Case cases[] = {
        {4, 2, 2},
        {7, 2, 3},
        {-7, 2, -3},
        {7, -2, -3},
        {-7, -2, 3},
        {0, 5, 0},
        {1, INT_MIN, 0},
        {INT_MAX, -1, -INT_MAX},
        {INT_MIN, 2, INT_MIN / 2},
        {INT_MIN, INT_MIN, 1},
        // Does not fit: wraps, as the rest of the arithmetic does, instead of trapping.
        {INT_MIN, -1, INT_MIN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.dividend) + " / " + std::to_string(c.divisor));
        EXPECT_EQ(Divide(c.dividend, c.divisor), c.quotient);
    }
}

TEST(Divide, RaisesForAZeroDivisor) {
    // Zero is among the dividends because 0 / 0 must raise as well.
    for (int dividend : {0, 1, -1, 4, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(dividend);
        EXPECT_ANY_THROW(Divide(dividend, 0));
    }
}

#if LESSON
TEST(Divide, RaisesThePlainInteger404ForAZeroDivisor) {
    for (int dividend : {0, 1, -1, 4, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(dividend);
        try {
            Divide(dividend, 0);
            // Reached only if Divide returns normally. An exception of another type passes the int
            // handler by, and GoogleTest reports it as a failure of the test.
            ADD_FAILURE() << "nothing was raised";
        } catch (int error) {
            EXPECT_EQ(error, 404);
        }
    }
}
#endif

TEST(Driver, WritesTheQuotientWithoutAnEndOfLine) {
    StreamCapture out(std::cout);
    EXPECT_EQ(guarded_divide_main(), 0);
    EXPECT_EQ(out.text(), "2");
}

}  // namespace
