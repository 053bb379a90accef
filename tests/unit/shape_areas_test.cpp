/*
 * Checks an abstract Shape and its Rectangle and Circle from an included program. Compile-time
 * assertions cover the class relations, and the tests then call area() and perimeter() through
 * base pointers and directly. Results are compared in two ways: as exact floats, which exposes
 * rounding in the last bit, and as text, which shows what a default stream prints.
 */
#include <gtest/gtest.h>

#include "stream_capture.h"

#include <iostream>
#include <sstream>
#include <string>
#include <type_traits>

#define main shape_areas_main
#include <shape_areas.cpp>
#undef main

static_assert(std::is_abstract<Shape>::value, "no Shape of its own can be made");
static_assert(!std::is_abstract<Rectangle>::value && !std::is_abstract<Circle>::value, "");
// The pointer conversion exists only for an accessible, unambiguous base, so private inheritance
// would stop the build here.
static_assert(std::is_convertible<Rectangle *, Shape *>::value &&
                  std::is_convertible<Circle *, Shape *>::value,
              "both derive publicly");

namespace {

#if LESSON
// A shape that leaves out one of the two operations stays abstract.
class AreaOnly : public Shape {
public:
    float area() override { return 0; }
};
class PerimeterOnly : public Shape {
public:
    float perimeter() override { return 0; }
};
// Each class overrides one operation, so it is abstract only while the other is pure in Shape.
// Giving either one a default body there would break this assertion.
static_assert(std::is_abstract<AreaOnly>::value && std::is_abstract<PerimeterOnly>::value, "");
#endif

// How the program writes a result: the stream's default floating format.
std::string text(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

TEST(Shape, CallsThroughOnePointerReachEachObjectsOwnClass) {
    Rectangle rectangle(10.0f, 5.0f);
    Circle circle(10.0f);
    Shape *shape = &rectangle;
    EXPECT_EQ(shape->area(), 50.0f);
    EXPECT_EQ(shape->perimeter(), 30.0f);
    shape = &circle;
    // The literal spells out the exact value of the nearest float, so EXPECT_EQ can compare
    // without a tolerance.
    EXPECT_EQ(shape->area(), 314.159271240234375f);
    EXPECT_EQ(shape->perimeter(), 62.831851959228515625f);
}

// Exact single-precision results of the double-precision path. Computing in
// float alone, or with a float pi, changes the last bit of each of these.
TEST(Circle, RoundsToFloatOnlyOnReturn) {
    struct Case {
        float radius;
        float area;
        float perimeter;
    };
    // Hexadecimal literals state the float's bits without decimal rounding; the first area is the
    // same 314.159271240234375 as above. Near 3141592.65 floats are 0.25 apart, so the area for
    // radius 1000 rounds to 3141592.75.
    const Case cases[] = {
        {10.0f, 0x1.3a28c6p+8f, 0x1.f6a7a2p+5f},
        {7.0f, 0x1.33e046p+7f, 0x1.5fdbbep+5f},
        {13.0f, 0x1.0976eep+9f, 0x1.46b9c4p+6f},
        {1000.0f, 3141592.75f, 0x1.88b2f8p+12f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.radius);
        Circle circle(c.radius);
        EXPECT_EQ(circle.area(), c.area);
        EXPECT_EQ(circle.perimeter(), c.perimeter);
    }
}

TEST(Shape, ResultsAreWrittenWithSixSignificantDigits) {
    struct Case {
        const char *what;
        Shape *shape;
        const char *area;
        const char *perimeter;
    };
    // The table stores pointers to these objects, so they must outlive the loop that uses it.
    Rectangle driverRectangle(10, 5), zeroRectangle(0, 0), negativeRectangle(-3, 4), bigRectangle(1000, 1000);
    Circle driverCircle(10), unitCircle(1), zeroCircle(0), negativeCircle(-2), bigCircle(1000);
    // 1000000 needs seven digits and switches to 1e+06, while 4000 stays plain. A negative size is
    // not rejected: radius -2 is squared for the area, giving 12.5664, but keeps its sign in the
    // perimeter, giving -12.5664.
    const Case cases[] = {
        {"Rectangle(10, 5)", &driverRectangle, "50", "30"},
        {"Rectangle(0, 0)", &zeroRectangle, "0", "0"},
        {"Rectangle(-3, 4)", &negativeRectangle, "-12", "2"},
        {"Rectangle(1000, 1000)", &bigRectangle, "1e+06", "4000"},
        {"Circle(10)", &driverCircle, "314.159", "62.8319"},
        {"Circle(1)", &unitCircle, "3.14159", "6.28319"},
        {"Circle(0)", &zeroCircle, "0", "0"},
        {"Circle(-2)", &negativeCircle, "12.5664", "-12.5664"},
        {"Circle(1000)", &bigCircle, "3.14159e+06", "6283.19"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text(c.shape->area()), c.area);
        EXPECT_EQ(text(c.shape->perimeter()), c.perimeter);
    }
}

TEST(Driver, WritesFourLines) {
    StreamCapture out(std::cout);
    EXPECT_EQ(shape_areas_main(), 0);
    // The rectangle's area and perimeter come first, then the circle's, each ending its own line.
    EXPECT_EQ(out.text(), "50\n30\n314.159\n62.8319\n");
}

}  // namespace
