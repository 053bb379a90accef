/*
 * Tests the stack by including its program's whole source, which brings the classes in directly.
 */
#include <gtest/gtest.h>

#include <exception>

#define main fixture_main
#include <an_underflow_that_says_overflow.cpp>
#undef main

namespace {

TEST(Stack, PopsWhatWasPushed) {
    Stack stack;
    stack.push(3);
    EXPECT_EQ(stack.pop(), 3);
}

#if !LESSON
// Only the form's errors say anything, through their public base.
TEST(Stack, UnderflowSaysWhatWentWrong) {
    Stack stack;
    try {
        stack.pop();
        // Without this line, a pop that returned normally from an empty stack would pass.
        ADD_FAILURE() << "nothing was raised";
    } catch (const Underflow &error) {
        const std::exception &raised = error;
        EXPECT_STREQ(raised.what(), "underflow");
    }
}
#endif

}  // namespace
