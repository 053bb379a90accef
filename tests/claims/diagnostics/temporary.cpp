/*
 * operator+ returns its sum as a temporary, while operator<< takes a non-const lvalue reference,
 * which a temporary cannot bind.
 */
#include <iostream>

struct Number {
    int value;
};

std::ostream &operator<<(std::ostream &out, Number &number) { return out << number.value; }

Number operator+(Number left, Number right) { return Number{left.value + right.value}; }

int main() {
    Number one{1};
    std::cout << one + one;
    return 0;
}
