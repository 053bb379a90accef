// Divide throws the plain int 404 on a zero divisor, and main catches it by
// value with catch (int). The write of the quotient sits inside the try with
// the call: had the call thrown, the write would never start, and only the
// handler's message would be written. No newline follows.
//
//   $ ./a.out
//   2 (no-eol)
//
// Try it: change `Divide(4, 2)` to `Divide(4, 0)`.
// The handler runs in place of the write, and main goes on to its normal
// end:
//
//   $ ./a.out
//   Can't divide by 0 error 404 (no-eol)

#include <climits>
#include <iostream>

// It throws a plain int: any value can be thrown, and caught by its type.
// In your own code, throw a type that says what went wrong, and catch it by
// const reference.
//
// Instead:
//
//     -#include <climits>
//     +#include <climits>
//     +#include <stdexcept>
//     -throw 404;
//     +throw std::domain_error("division by zero");
//     -} catch (int error) {
//     -    std::cout << "Can't divide by 0 error " << error;
//     +} catch (const std::domain_error &error) {
//     +    std::cout << "Can't divide: " << error.what();
//
// With it, change `Divide(4, 2)` to `Divide(4, 0)`:
//
//   $ ./a.out
//   Can't divide: division by zero (no-eol)
int Divide(int dividend, int divisor) {
    if (divisor == 0) {
        throw 404;
    }
    // Not for the lesson: INT_MIN / -1 does not fit in an int, and would be
    // undefined, so it wraps to INT_MIN.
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
