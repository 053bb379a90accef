// Complex numbers with int parts, added by an operator+ that is not a member
// but a free function, declared in the class as its friend and defined after
// it.
//
//   $ ./a.out
//   The no. is 20 + 60i
//
// Try it: delete `friend Complex operator+(Complex left, Complex right);`.
// operator+ is then no friend of Complex:
// Does not compile at `result.real`: the member is private.

#include <iostream>

// Not for the lesson: int addition that wraps on overflow, as README explains.
int wrappingAdd(int a, int b) {
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}

// display is not const, to keep the example plain.
//
// Instead:
//
//     -void display() { std::cout << "The no. is " << real << " + " << imaginary << "i" << std::endl; }
//     +void display() const { std::cout << "The no. is " << real << " + " << imaginary << "i" << std::endl; }
class Complex {
    int real;
    int imaginary;

public:
    Complex(int newReal, int newImaginary) : real(newReal), imaginary(newImaginary) {}

    void display() { std::cout << "The no. is " << real << " + " << imaginary << "i" << std::endl; }

    // Not a member: a friend, so that it can reach the parts of its operands.
    friend Complex operator+(Complex left, Complex right);
};

Complex operator+(Complex left, Complex right) {
    Complex result(0, 0);
    result.real = wrappingAdd(left.real, right.real);
    result.imaginary = wrappingAdd(left.imaginary, right.imaginary);
    return result;
}

int main() {
    Complex first(10, 20);
    Complex second(10, 40);
    Complex sum(0, 0);
    sum = first + second;
    sum.display();
    return 0;
}
