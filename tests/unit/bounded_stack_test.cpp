#include <gtest/gtest.h>

#include "stream_capture.h"

#include <climits>
#include <cstddef>
#include <exception>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#define main bounded_stack_main
#include <bounded_stack.cpp>
#undef main

static_assert(std::is_base_of<std::exception, StackOverflow>::value, "");
static_assert(std::is_base_of<std::exception, StackUnderflow>::value, "");
#if LESSON
static_assert(!std::is_convertible<StackOverflow *, std::exception *>::value, "the base must not be public");
static_assert(!std::is_convertible<StackUnderflow *, std::exception *>::value, "the base must not be public");
static_assert(!std::is_copy_constructible<Stack>::value && !std::is_copy_assignable<Stack>::value,
              "a copy would free the storage twice");
#endif

namespace {

// A capacity that the optimiser cannot see. Given a stack it can see has no
// slots, g++ 12 at -O2 inlines push and pop and warns (-Warray-bounds) about
// the store and the load that their limit checks never let run.
int unseen(int capacity) {
    volatile int hidden = capacity;
    return hidden;
}

std::vector<int> popAll(Stack &stack) {
    std::vector<int> values;
    for (;;) {
        try {
            values.push_back(stack.pop());
        } catch (const StackUnderflow &) {
            return values;
        }
    }
}

TEST(Stack, FreshStackUnderflowsAndStaysUsable) {
    for (int capacity : {0, 1, 5}) {
        SCOPED_TRACE(capacity);
        Stack stack(unseen(capacity));
        EXPECT_THROW(stack.pop(), StackUnderflow);
        EXPECT_THROW(stack.pop(), StackUnderflow);
        if (capacity > 0) {
            stack.push(7);
            EXPECT_EQ(stack.pop(), 7);
        }
        EXPECT_THROW(stack.pop(), StackUnderflow);
    }
}

TEST(Stack, DriverValuesFillItAndComeBackInReverse) {
    Stack stack(5);
    for (int value : {1, 5, 65, 45, 55}) {
        stack.push(value);
    }
    EXPECT_THROW(stack.push(5), StackOverflow);
    EXPECT_THROW(stack.push(5), StackOverflow);
    EXPECT_EQ(popAll(stack), (std::vector<int>{55, 45, 65, 5, 1}));
    EXPECT_THROW(stack.pop(), StackUnderflow);
}

TEST(Stack, CapacityZeroHasNoSlots) {
    Stack stack(unseen(0));
    EXPECT_THROW(stack.push(1), StackOverflow);
    EXPECT_THROW(stack.push(0), StackOverflow);
    EXPECT_THROW(stack.pop(), StackUnderflow);
}

TEST(Stack, CapacityOneHoldsOneValue) {
    Stack stack(1);
    stack.push(42);
    EXPECT_THROW(stack.push(43), StackOverflow);
    EXPECT_EQ(stack.pop(), 42);
    EXPECT_THROW(stack.pop(), StackUnderflow);
}

TEST(Stack, BadCapacityIsRejectedBeforeAnythingIsAllocated) {
    for (int capacity : {-1, -5, INT_MIN}) {
        SCOPED_TRACE(capacity);
        EXPECT_THROW(Stack stack(capacity), std::bad_array_new_length);
    }
}

// No array may exceed PTRDIFF_MAX bytes, so only a 32-bit target has int
// capacities too large for one: 536,870,911 ints is its largest array.
// if constexpr: the condition is fixed for each target, which MSVC's /W4
// reports (C4127) in a plain if.
TEST(Stack, CapacityBeyondTheLargestArrayIsABadLength) {
    if constexpr (sizeof(std::ptrdiff_t) > 4) {
        GTEST_SKIP() << "every int capacity fits in an array here";
    } else {
        for (int capacity : {536870912, 536870913, INT_MAX}) {
            SCOPED_TRACE(capacity);
            EXPECT_THROW(Stack stack(capacity), std::bad_array_new_length);
        }
        // The largest array is a fair request: it is either made or runs out of memory.
        try {
            Stack stack(536870911);
        } catch (const std::bad_array_new_length &) {
            ADD_FAILURE() << "536870911 was rejected as a bad length";
        } catch (const std::bad_alloc &) {
        }
    }
}

TEST(Stack, MinusOneAndZeroAreOrdinaryValues) {
    Stack stack(3);
    stack.push(-1);
    stack.push(0);
    stack.push(INT_MIN);
    EXPECT_THROW(stack.push(INT_MAX), StackOverflow);
    EXPECT_EQ(popAll(stack), (std::vector<int>{INT_MIN, 0, -1}));
}

TEST(Stack, RefilledSlotHoldsTheNewValue) {
    Stack stack(2);
    stack.push(1);
    stack.push(2);
    EXPECT_EQ(stack.pop(), 2);
    stack.push(3);
    EXPECT_EQ(popAll(stack), (std::vector<int>{3, 1}));
}

#if LESSON
// True when a handler for std::exception catches what the operation raises.
template <typename Error, typename Operation>
bool caughtAsStdException(Operation operation) {
    try {
        try {
            operation();
        } catch (const std::exception &) {
            return true;
        }
    } catch (const Error &) {
        return false;
    }
    ADD_FAILURE() << "nothing was raised";
    return false;
}

TEST(StackErrors, AreNotCaughtByAStdExceptionHandler) {
    Stack stack(unseen(0));
    EXPECT_FALSE(caughtAsStdException<StackOverflow>([&stack] { stack.push(1); }));
    EXPECT_FALSE(caughtAsStdException<StackUnderflow>([&stack] { stack.pop(); }));
}
#else
// What the operation raises, as an Error, says as a std::exception.
template <typename Error, typename Operation>
std::string messageOf(Operation operation) {
    try {
        operation();
    } catch (const Error &error) {
        const std::exception &raised = error;
        return raised.what();
    }
    ADD_FAILURE() << "nothing was raised";
    return "";
}

TEST(StackErrors, AreStdExceptionsThatSayWhatWentWrong) {
    Stack stack(unseen(0));
    EXPECT_EQ(messageOf<StackOverflow>([&stack] { stack.push(1); }), "stack overflow");
    EXPECT_EQ(messageOf<StackUnderflow>([&stack] { stack.pop(); }), "stack underflow");
}
#endif

TEST(Driver, ReportsTheOverflowOnStandardErrorAndFails) {
    StreamCapture out(std::cout);
    StreamCapture err(std::cerr);
    EXPECT_EQ(bounded_stack_main(), EXIT_FAILURE);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(err.text(), "bounded_stack: stack overflow\n");
}

}  // namespace
