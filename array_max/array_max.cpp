// The largest element of a fixed array, found with a running maximum that
// starts at the first element. The range-for visits all eight elements, the
// first one again too: the array's own extent is the loop's only bound. No
// newline follows the number, so a shell prompt comes right after it.
//
//   $ ./a.out
//   70 (no-eol)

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
