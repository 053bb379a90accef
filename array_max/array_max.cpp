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
