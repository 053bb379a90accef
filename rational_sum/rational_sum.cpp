// A fraction type with two overloaded operators: operator+ is a member, and
// leaves the sum unreduced, operator<< a free function, which returns the
// stream it was given, so that main writes its sentence in one chain. Every
// value it writes ends with a space, so two spaces come before "and" and
// "is", and one ends the sentence, with no newline after it.
//
//   $ ./a.out
//   The sum of 1/2  and 3/4  is 10/8  (no-eol)

#include <iostream>

// Not needed for the lesson: int arithmetic that wraps on overflow, the same with every compiler.
int add(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)); }

int multiply(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b)); }

class Rational {
public:
    int numerator;
    int denominator;

    Rational(int newNumerator, int newDenominator) : numerator(newNumerator), denominator(newDenominator) {}

    // Not for your own code: operator+ is not const.
    Rational operator+(Rational other) {
        Rational result(0, 0);
        result.numerator =
            add(multiply(numerator, other.denominator), multiply(other.numerator, denominator));
        result.denominator = multiply(denominator, other.denominator);
        return result;
    }
};

// Not for your own code: value is a non-const reference.
std::ostream &operator<<(std::ostream &out, Rational &value) {
    out << value.numerator << "/" << value.denominator << " ";
    return out;
}

int main() {
    Rational first(1, 2);
    Rational second(3, 4);
    Rational sum(0, 0);
    sum = first + second;
    std::cout << "The sum of " << first << " and " << second << " is " << sum;
    return 0;
}
