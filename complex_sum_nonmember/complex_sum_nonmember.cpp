// Complex numbers with int parts, added by an operator+ that is not a member
// but a free function, declared in the class as its friend, so that it can
// reach the parts of its operands, and defined after it.
//
//   $ ./a.out
//   The no. is 20 + 60i

#include <iostream>

// Not needed for the lesson: int addition that wraps on overflow, the same with every compiler.
int wrappingAdd(int a, int b) {
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}

class Complex {
    int real;
    int imaginary;

public:
    Complex(int newReal, int newImaginary) : real(newReal), imaginary(newImaginary) {}

    // Not for your own code: display is not const.
    void display() { std::cout << "The no. is " << real << " + " << imaginary << "i" << std::endl; }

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
