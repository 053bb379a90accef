// The largest element of a fixed array, found with a running maximum that
// starts at the first element. The range-for visits all eight elements, the
// first one again too: the array's own extent is the loop's only bound. It
// prints `70`, with no newline, so a shell prompt comes right after it.
//
// Try it: change `{7, 8, 4, 6, 45, 10, 15, 70}` to `{-7, -8, -4, -6, -45, -10, -15, -70}`.
//   It prints `-4`: the comparison is signed, and the running maximum starts
//   at an element, not at 0.
// Try it: change `largest <= number` to `largest >= number`. It prints `4`, the
//   smallest element: only the comparison makes it a maximum.

#include <iostream>

int main() {
    int numbers[] = {7, 8, 4, 6, 45, 10, 15, 70};
    int largest = numbers[0];
    for (int number : numbers) {
        if (largest <= number) {
            largest = number;
        }
    }
    std::cout << largest;
    return 0;
}
