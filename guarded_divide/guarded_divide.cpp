// Divide throws the plain int 404 on a zero divisor, and main catches it by
// value with catch (int). The write of the quotient sits inside the try with
// the call: had the call thrown, the write would never start, and only the
// handler's message would be written. It prints `2`, with no newline.
//
// Try it: change `Divide(4, 2)` to `Divide(4, 0)`. Divide throws 404, so the
//   write never starts, and the handler prints `Can't divide by 0 error 404`;
//   the program still ends with status 0.

#include <climits>
#include <iostream>

// It throws a plain int: any value can be thrown, and caught by its type.
// In your own code, throw a type that says what went wrong, and catch it by
// const reference.
// Instead: change `#include <climits>` to `#include <climits>\n#include <stdexcept>`,
//   `throw 404;` to `throw std::domain_error("division by zero");`,
//   `catch (int error)` to `catch (const std::domain_error &error)`, and
//   `<< "Can't divide by 0 error " << error;` to `<< "Can't divide: " << error.what();`.
int Divide(int dividend, int divisor) {
    if (divisor == 0) {
        throw 404;
    }
    // Not needed for the lesson: the one quotient that does not fit in an int,
    // so dividing is undefined behaviour (x86-64 traps on it; aarch64 gives
    // INT_MIN and goes on). It gets the two's-complement wrap instead.
    if (dividend == INT_MIN && divisor == -1) {
        return INT_MIN;
    }
    return dividend / divisor;
}

int main() {
    try {
        std::cout << Divide(4, 2);
    } catch (int error) {
        std::cout << "Can't divide by 0 error " << error;
    }
    return 0;
}
