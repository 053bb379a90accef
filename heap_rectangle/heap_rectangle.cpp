// A plain Rectangle made with new and used only through a pointer: its public
// sides are set with -> and both operations are called with it. Perimeter is
// declared in the class and defined after it. No end of line is written, so
// the area and perimeter run together.
//
//   $ ./a.out
//   5030 (no-eol)

#include <iostream>

// Not needed for the lesson: int arithmetic that wraps on overflow, the same with every compiler.
int add(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)); }

int multiply(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b)); }

// Not for your own code: neither area nor Perimeter is const.
class Rectangle {
public:
    int length;
    int breadth;

    int area() { return multiply(length, breadth); }
    int Perimeter();
};

int Rectangle::Perimeter() { return multiply(add(length, breadth), 2); }

int main() {
    // Not for your own code: the rectangle is never deleted, and lives until the program ends.
    Rectangle *rectangle = new Rectangle();
    rectangle->length = 10;
    rectangle->breadth = 5;
    std::cout << rectangle->area();
    std::cout << rectangle->Perimeter();
    return 0;
}
