// Complex numbers with int parts, added by an operator+ that is a member of
// Complex: first + second calls first's operator+ with second as its
// argument. display writes no space after "is".
//
//   $ ./a.out
//   The no. is20 + 60i
//
// Try it: change `sum = first + second;` to `sum = first.operator+(second);`.
// It is the call that first + second makes, so nothing changes:
//
//   $ ./a.out
//   The no. is20 + 60i

#include <iostream>

// Not for the lesson: int addition that wraps on overflow, as README explains.
int wrappingAdd(int a, int b) {
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}

// Neither operator+ nor display is const, to keep the example plain.
//
// Instead:
//
//     -Complex operator+(Complex other) {
//     +Complex operator+(Complex other) const {
//     -void display() { std::cout << "The no. is" << real << " + " << imaginary << "i" << std::endl; }
//     +void display() const { std::cout << "The no. is" << real << " + " << imaginary << "i" << std::endl; }
class Complex {
    int real;
    int imaginary;

public:
    Complex(int newReal, int newImaginary) : real(newReal), imaginary(newImaginary) {}

    // A member: the left operand is the object itself, the right one a copy.
    Complex operator+(Complex other) {
        Complex result(0, 0);
        result.real = wrappingAdd(real, other.real);
        result.imaginary = wrappingAdd(imaginary, other.imaginary);
        return result;
    }

    void display() { std::cout << "The no. is" << real << " + " << imaginary << "i" << std::endl; }
};

int main() {
    Complex first(10, 20);
    Complex second(10, 40);
    Complex sum(0, 0);
    sum = first + second;
    sum.display();
    return 0;
}
