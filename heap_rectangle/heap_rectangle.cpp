// A plain Rectangle made with new and used only through a pointer: its public
// sides are set with -> and both operations are called with it. Perimeter is
// declared in the class and defined after it. No end of line is written, so
// the area and perimeter run together. The rectangle is never deleted: it
// lives until the program ends.
//
//   $ ./a.out
//   5030 (no-eol)
//
// Try it: change `rectangle->length = 10;` to `(*rectangle).length = 10;`.
// p->m is (*p).m, so nothing changes:
//
//   $ ./a.out
//   5030 (no-eol)
//
// Try it: change `std::cout << rectangle->area();` to `std::cout << rectangle.area();`.
// Does not compile at `rectangle.area()`: it is a pointer, not an object.

#include <iostream>

// Not for the lesson: int arithmetic that wraps on overflow, as README explains.
int add(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)); }

int multiply(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b)); }

// area and Perimeter are not const, to keep the example plain.
//
// Instead:
//
//     -int area() { return multiply(length, breadth); }
//     -int Perimeter();
//     +int area() const { return multiply(length, breadth); }
//     +int Perimeter() const;
//     -int Rectangle::Perimeter() { return multiply(add(length, breadth), 2); }
//     +int Rectangle::Perimeter() const { return multiply(add(length, breadth), 2); }
class Rectangle {
public:
    int length;
    int breadth;

    int area() { return multiply(length, breadth); }
    int Perimeter();
};

int Rectangle::Perimeter() { return multiply(add(length, breadth), 2); }

// main's rectangle is value-initialised, so both sides start at 0. In your
// own code, let a std::unique_ptr own it, so that it is deleted.
//
// Instead (C++14, for `std::make_unique`):
//
//     -#include <iostream>
//     +#include <iostream>
//     +#include <memory>
//     -Rectangle *rectangle = new Rectangle();
//     +auto rectangle = std::make_unique<Rectangle>();
//
// With it, change `std::cout << rectangle->area();` to `std::cout << rectangle.area();`:
// Does not compile at `rectangle.area()`: std::unique_ptr has no such member.
int main() {
    Rectangle *rectangle = new Rectangle();
    rectangle->length = 10;
    rectangle->breadth = 5;
    std::cout << rectangle->area();
    std::cout << rectangle->Perimeter();
    return 0;
}
