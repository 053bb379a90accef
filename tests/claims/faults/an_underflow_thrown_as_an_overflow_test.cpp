/*
 * Checks a stack's round trip and both limits, each on a fresh Stack.
 */
#include <gtest/gtest.h>

// Renamed so the program's main is not this binary's entry point.
#define main fixture_main
#include <an_underflow_thrown_as_an_overflow.cpp>
#undef main

namespace {

TEST(Stack, PopsWhatWasPushed) {
    Stack stack;
    stack.push(3);
    EXPECT_EQ(stack.pop(), 3);
}

TEST(Stack, OverflowsWhenFull) {
    Stack stack;
    stack.push(3);
    EXPECT_THROW(stack.push(4), Overflow);
}

TEST(Stack, UnderflowsWhenEmpty) {
    Stack stack;
    EXPECT_THROW(stack.pop(), Underflow);
}

}  // namespace
