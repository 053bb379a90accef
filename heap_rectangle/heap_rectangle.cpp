// A plain Rectangle made with new and used only through a pointer: its public
// sides are set with -> and both operations are called with it. Perimeter is
// declared in the class and defined after it. No end of line is written, so
// the area and perimeter run together: it prints `5030`, with no newline. The
// rectangle is never deleted: it lives until the program ends.
//
// Try it: change `rectangle->length = 10;` to `(*rectangle).length = 10;`. It
//   prints `5030`, the same as before: p->m is (*p).m.
// Try it: change `std::cout << rectangle->area();` to `std::cout << rectangle.area();`.
//   It does not compile: rectangle is a pointer to a Rectangle, not one.

#include <iostream>

// Not needed for the lesson: these make an overflow wrap, on every compiler.
// Signed overflow is undefined, so the arithmetic is done in unsigned, where it
// wraps by definition. Converting the result back to int is modular: defined so
// since C++20, and what g++ and clang do before it.
int add(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)); }

int multiply(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b)); }

class Rectangle {
public:
    int length;
    int breadth;

    // Not const, as no member function here is; in your own code, one that
    // changes nothing is, where it is declared and where it is defined.
    // Instead: change `int area() {` to `int area() const {`, `int Perimeter();` to
    //   `int Perimeter() const;`, and `int Rectangle::Perimeter() {` to `int Rectangle::Perimeter() const {`.
    int area() { return multiply(length, breadth); }
    int Perimeter();
};

int Rectangle::Perimeter() { return multiply(add(length, breadth), 2); }

int main() {
    // Value-initialised, so both sides start at 0. In your own code, make it
    // on the stack (Rectangle rectangle{};) or let std::unique_ptr own it, so
    // that it is deleted; std::make_unique needs C++14 and <memory>.
    // Instead: change `#include <iostream>` to `#include <iostream>\n#include <memory>`, and
    //   `Rectangle *rectangle = new Rectangle();` to `auto rectangle = std::make_unique<Rectangle>();`.
    Rectangle *rectangle = new Rectangle();
    rectangle->length = 10;
    rectangle->breadth = 5;
    std::cout << rectangle->area();
    std::cout << rectangle->Perimeter();
    return 0;
}
