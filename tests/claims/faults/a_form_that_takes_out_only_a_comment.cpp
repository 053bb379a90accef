// A fixture: a number, from a member function.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

// Not for your own code: value is not const.
struct Number {
    int value() { return 7; }
};

int main() {
    Number number;
    std::printf("%d", number.value());
    return 0;
}
