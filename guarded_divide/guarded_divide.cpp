// Divide throws the plain int 404 on a zero divisor, and main catches it by
// value with catch (int). The write of the quotient sits inside the try with
// the call: had the call thrown, the write would never start, and only the
// handler's message would be written. No newline follows.
//
//   $ ./a.out
//   2 (no-eol)

#include <climits>
#include <iostream>

// Not for your own code: a plain int is thrown, and caught by value.
int Divide(int dividend, int divisor) {
    if (divisor == 0) {
        throw 404;
    }
    // Not needed for the lesson: INT_MIN / -1 would not fit in an int, so it wraps to INT_MIN.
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
