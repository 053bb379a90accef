// A fixture: a number, from a member function.
//
//   $ ./a.out
//   7 (no-eol)
//
// Try it: change `return 7;` to `return 8;`.
// Another number:
//
//   $ ./a.out
//   8 (no-eol)

#include <cstdio>

// Not for your own code: value is not const.
//
// Instead:
//
//     -int value() { return 6; }
//     +int value() const { return 7; }
struct Number {
    int value() { return 7; }
};

int main() {
    Number number;
    std::printf("%d", number.value());
    return 0;
}
