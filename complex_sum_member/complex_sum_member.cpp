// Complex numbers with int parts, added by an operator+ that is a member of
// Complex. Unlike complex_sum_nonmember's, this display has no space after
// "is", so the output reads "The no. is20 + 60i".

#include <climits>
#include <iostream>

// Parts wrap on overflow. Signed overflow is undefined, so the sum is done in
// unsigned, where it wraps by definition, and converted back.
int wrappingAdd(int a, int b) {
    unsigned sum = static_cast<unsigned>(a) + static_cast<unsigned>(b);
    if (sum <= static_cast<unsigned>(INT_MAX)) {
        return static_cast<int>(sum);
    }
    return static_cast<int>(sum - static_cast<unsigned>(INT_MIN)) + INT_MIN;
}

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
