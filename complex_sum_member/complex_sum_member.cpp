// Complex numbers with int parts, added by an operator+ that is a member of
// Complex: first + second calls first's operator+, the left operand, with a
// copy of second as its argument. display writes no space after "is".
//
//   $ ./a.out
//   The no. is20 + 60i

#include <iostream>

// Not needed for the lesson: int addition that wraps on overflow, the same with every compiler.
int wrappingAdd(int a, int b) {
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}

// Not for your own code: neither operator+ nor display is const.
class Complex {
    int real;
    int imaginary;

public:
    Complex(int newReal, int newImaginary) : real(newReal), imaginary(newImaginary) {}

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
