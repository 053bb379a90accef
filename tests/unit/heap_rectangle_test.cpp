/*
 * Checks a plain two-sided Rectangle from an included program: its state after
 * value-initialisation, its area and perimeter for ordinary and overflowing sides, and the
 * program's printed output. The sides are read and set directly, so the arithmetic is tested
 * without going through the stream.
 */
#include <gtest/gtest.h>

#include "stream_capture.h"

#include <climits>
#include <cstring>
#include <iostream>
#include <new>
#include <type_traits>

#define main heap_rectangle_main
#include <heap_rectangle.cpp>
#undef main

// With a constructor of its own, value-initialisation would no longer zero the sides.
static_assert(std::is_trivially_default_constructible<Rectangle>::value, "");

namespace {

TEST(Rectangle, ValueInitialisedSidesAreZero) {
    // Start from dirty memory, so zeros can only come from the initialisation.
    alignas(Rectangle) unsigned char storage[sizeof(Rectangle)];
    std::memset(storage, 0xA5, sizeof storage);
    // The empty parentheses request value-initialisation, which zeroes the sides. Without them the
    // ints would be left indeterminate. The object lives in the local array, so there is nothing
    // to delete.
    Rectangle *rectangle = new (storage) Rectangle();
    EXPECT_EQ(rectangle->length, 0);
    EXPECT_EQ(rectangle->breadth, 0);
    EXPECT_EQ(rectangle->area(), 0);
    EXPECT_EQ(rectangle->Perimeter(), 0);
}

TEST(Rectangle, AreaAndPerimeterWrapLikeTheRestOfTheArithmetic) {
    struct Case {
        int length;
        int breadth;
        int area;
        int perimeter;
    };
    // Results are kept modulo 2^32. 65536 * 65536 is exactly 2^32, hence 0, while its perimeter 2
    // * 131072 still fits. For two INT_MAX sides the area is 2^62 - 2^32 + 1, which leaves 1, and
    // the perimeter is 2^33 - 4, which leaves -4.
    const Case cases[] = {
        {10, 5, 50, 30},
        {-3, 4, -12, 2},
        {65536, 65536, 0, 262144},
        {INT_MAX, INT_MAX, 1, -4},
        {INT_MIN, -1, INT_MIN, -2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " by " + std::to_string(c.breadth));
        Rectangle rectangle = {c.length, c.breadth};
        EXPECT_EQ(rectangle.area(), c.area);
        EXPECT_EQ(rectangle.Perimeter(), c.perimeter);
    }
}

TEST(Driver, WritesAreaAndPerimeterRunTogether) {
    StreamCapture out(std::cout);
    EXPECT_EQ(heap_rectangle_main(), 0);
    // This is 50 followed directly by 30, with no separator or line end.
    EXPECT_EQ(out.text(), "5030");
}

}  // namespace
