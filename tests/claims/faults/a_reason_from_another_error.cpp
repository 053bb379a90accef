// A fixture: a number, through a pointer.
//
//   $ ./a.out
//   7 (no-eol)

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
