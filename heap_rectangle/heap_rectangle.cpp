// A plain Rectangle made with new and used only through a pointer: its public
// sides are set with -> and both operations are called with it. Perimeter is
// declared in the class and defined after it. No end of line is written, so
// the area and perimeter run together as 5030. The rectangle is never deleted:
// it lives until the program ends.

#include <iostream>

// Results wrap on overflow. Signed overflow is undefined, so the arithmetic is
// done in unsigned, where it wraps by definition. Converting the result back to
// int is modular: defined so since C++20, and what g++ and clang do before it.
int add(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)); }

int multiply(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b)); }

class Rectangle {
public:
    int length;
    int breadth;

    int area() { return multiply(length, breadth); }
    int Perimeter();
};

int Rectangle::Perimeter() { return multiply(add(length, breadth), 2); }

int main() {
    // Value-initialised, so both sides start at 0.
    Rectangle *rectangle = new Rectangle();
    rectangle->length = 10;
    rectangle->breadth = 5;
    std::cout << rectangle->area();
    std::cout << rectangle->Perimeter();
    return 0;
}
