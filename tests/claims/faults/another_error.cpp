// A fixture: a number, through a pointer.
//
//   $ ./a.out
//   7 (no-eol)
//
// Try it: change `number->value()` to `number.value()`.
// number is a pointer:
// Does not compile at `number.value()`: the class has no such member.

#include <cstdio>

struct Number {
    int value() { return 7; }
};

int main() {
    Number local;
    Number *number = &local;
    std::printf("%d", number->value());
    return 0;
}
