#include <climits>
#include <iostream>

int Divide(int dividend, int divisor) {
    if (divisor == 0) {
        throw 404;
    }
    // The one quotient that does not fit in an int. Native division traps on
    // it, so it gets the two's-complement wrap instead.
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
