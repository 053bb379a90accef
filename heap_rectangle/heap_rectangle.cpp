// A plain Rectangle made with new and used only through a pointer: its public
// sides are set with -> and both operations are called with it. Perimeter is
// declared in the class and defined after it. No end of line is written, so
// the area and perimeter run together as 5030.

#include <climits>
#include <iostream>

// Results wrap on overflow. Signed overflow is undefined, so the arithmetic is
// done in unsigned, where it wraps by definition, and converted back.
int toSigned(unsigned value) {
    if (value <= static_cast<unsigned>(INT_MAX)) {
        return static_cast<int>(value);
    }
    return static_cast<int>(value - static_cast<unsigned>(INT_MIN)) + INT_MIN;
}

int add(int a, int b) { return toSigned(static_cast<unsigned>(a) + static_cast<unsigned>(b)); }

int multiply(int a, int b) { return toSigned(static_cast<unsigned>(a) * static_cast<unsigned>(b)); }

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
