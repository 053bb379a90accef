// A fraction type with two overloaded operators: operator+ is a member,
// operator<< a free function. operator<< returns the stream it was given,
// which is what lets main write its sentence in one chain. Every value it
// writes ends with a space, so two spaces come before "and" and "is", and one
// ends the sentence, with no newline after it.
//
//   $ ./a.out
//   The sum of 1/2  and 3/4  is 10/8  (no-eol)
//
// Try it: change `<< sum;` to `<< first + second;`.
// g++ lists every operator<< it tried first; the words to look for are
// "cannot bind non-const lvalue reference" (g++) and "expects an lvalue"
// (clang).
// Does not compile at `<< first + second;`: a temporary cannot bind a non-const reference.
//
// Try it: change `Rational second(3, 4);` to `Rational second(2, 4);`.
// The sum is never reduced:
//
//   $ ./a.out
//   The sum of 1/2  and 2/4  is 8/8  (no-eol)

#include <iostream>

// Not for the lesson: int arithmetic that wraps on overflow, as README explains.
int add(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)); }

int multiply(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b)); }

// operator+ is not const, to keep the example plain.
//
// Instead:
//
//     -Rational operator+(Rational other) {
//     +Rational operator+(Rational other) const {
class Rational {
public:
    int numerator;
    int denominator;

    Rational(int newNumerator, int newDenominator) : numerator(newNumerator), denominator(newDenominator) {}

    // The sum is left unreduced: 1/2 + 3/4 is 10/8.
    Rational operator+(Rational other) {
        Rational result(0, 0);
        result.numerator =
            add(multiply(numerator, other.denominator), multiply(other.numerator, denominator));
        result.denominator = multiply(denominator, other.denominator);
        return result;
    }
};

// Not for your own code: value is a non-const reference, so a temporary such
// as first + second cannot be written with it.
//
// Instead:
//
//     -std::ostream &operator<<(std::ostream &out, Rational &value) {
//     +std::ostream &operator<<(std::ostream &out, const Rational &value) {
//
// With it, change `<< sum;` to `<< first + second;`:
//
//   $ ./a.out
//   The sum of 1/2  and 3/4  is 10/8  (no-eol)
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
