// A fixture: a form whose code is misspelt.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

// Not for your own code: Number is plain.
struct Number {
    int value() { return 7; }
};

int main() {
    Number number;
    std::printf("%d", number.value());
    return 0;
}
