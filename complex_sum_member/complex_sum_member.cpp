// Complex numbers with int parts, added by an operator+ that is a member of
// Complex: first + second calls first's operator+ with second as its
// argument. display writes no space after "is".
//
//   $ ./a.out
//   The no. is20 + 60i
//
// Try it: change `sum = first + second;` to `sum = first.operator+(second);`.
// With a member operator+, first + second is a call of first's operator+
// with second as its argument, so nothing changes:
//
//   $ ./a.out
//   The no. is20 + 60i

#include <iostream>

// Not needed for the lesson: this makes an overflow wrap, on every compiler.
// Signed overflow is undefined, so the sum is done in unsigned, where it wraps
// by definition. Converting it back to int is modular: defined so since C++20,
// and what g++ and clang do before it.
int wrappingAdd(int a, int b) {
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}

// Neither operator+ nor display is const: no member function here is, to
// keep the example plain. In your own code, every one that changes nothing
// is.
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
