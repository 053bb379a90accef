// A fixture as you would write it: the program with its forms made, and a
// comment of the lesson kept.

#include <cstdio>

// The member function is not const, to keep the example plain.
struct Number {
    int value() const { return 7; }
};

int main() {
    Number number;
    std::printf("%d", number.value());
    return 0;
}
