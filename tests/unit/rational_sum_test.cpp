/*
 * Checks addition and stream insertion for the Rational type of an included program. Sums are
 * compared field by field, so an unreduced result such as 10/8 is not mistaken for 5/4. Insertion
 * is checked through a string stream, and the program's own sentence through a capture of
 * std::cout.
 */
#include <gtest/gtest.h>

#include "stream_capture.h"

#include <climits>
#include <iostream>
#include <sstream>
#include <string>

#define main rational_sum_main
#include <rational_sum.cpp>
#undef main

namespace {

std::string text(Rational value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

TEST(Rational, SumsAreCrossProductsLeftAsTheyAre) {
    struct Case {
        const char *what;
        Rational left;
        Rational right;
        int numerator;
        int denominator;
    };
    // Each sum is (a*d + c*b) / (b*d): 1/2 + 3/4 gives 1*4 + 3*2 = 10 over 2*4 = 8. Nothing is
    // normalised, so 1/-2 + 1/2 gives 2 - 2 = 0 over -4. With both denominators 65536 the
    // numerator is 131072, but the denominator 2^32 wraps to 0.
    const Case cases[] = {
        {"the driver's sum, unreduced", {1, 2}, {3, 4}, 10, 8},
        {"equal denominators are not special", {1, 4}, {1, 4}, 8, 16},
        {"a zero field on the left", {0, 0}, {5, 7}, 0, 0},
        {"a zero field on the right", {5, 7}, {0, 0}, 0, 0},
        {"a zero denominator passes through", {1, 0}, {1, 2}, 2, 0},
        {"a negative denominator stays", {1, -2}, {1, 2}, 0, -4},
        {"a negative numerator stays", {-1, 2}, {1, 3}, -1, 6},
        {"the sum wraps", {INT_MAX, 1}, {1, 1}, INT_MIN, 1},
        {"the products wrap", {1, 65536}, {1, 65536}, 131072, 0},
        {"the most negative value wraps to zero", {INT_MIN, 1}, {INT_MIN, 1}, 0, 1},
    };
    for (Case c : cases) {  // a copy: operator+ is not const
        // The trace puts the row's description into any failure message, since the loop shares the
        // same two expectations between rows.
        SCOPED_TRACE(c.what);
        Rational sum = c.left + c.right;
        EXPECT_EQ(sum.numerator, c.numerator);
        EXPECT_EQ(sum.denominator, c.denominator);
    }
}

TEST(Rational, SumLeavesBothOperandsUnchanged) {
    Rational first(1, 2);
    Rational second(3, 4);
    Rational sum = first + second;
    EXPECT_EQ(text(first), "1/2 ");
    EXPECT_EQ(text(second), "3/4 ");
    EXPECT_EQ(text(sum), "10/8 ");
}

TEST(Rational, InsertionWritesBothFieldsAndASpace) {
    EXPECT_EQ(text(Rational(1, -2)), "1/-2 ");
    EXPECT_EQ(text(Rational(2, 0)), "2/0 ");
    EXPECT_EQ(text(Rational(INT_MIN, INT_MAX)), "-2147483648/2147483647 ");
}

TEST(Rational, InsertionReturnsTheStreamItWasGiven) {
    std::ostringstream out;
    Rational value(1, 2);
    std::ostream &returned = out << value;
    // Comparing addresses shows that the very same stream comes back, which is what lets the
    // chained insertions below reach it.
    EXPECT_EQ(&returned, &out);
    out << value << value;
    EXPECT_EQ(out.str(), "1/2 1/2 1/2 ");
}

TEST(Driver, WritesOneSentenceWithoutAnEndOfLine) {
    StreamCapture out(std::cout);
    EXPECT_EQ(rational_sum_main(), 0);
    // The double spaces arise because each inserted value already ends in a space and the sentence
    // adds another.
    EXPECT_EQ(out.text(), "The sum of 1/2  and 3/4  is 10/8 ");
}

}  // namespace
