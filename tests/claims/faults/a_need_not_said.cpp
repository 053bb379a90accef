// A fixture: a number, through a pointer.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>
#include <memory>

struct Number {
    int value() { return 7; }
};

// Not for your own code: main is plain.
int main() {
    Number *number = new Number();
    std::printf("%d", number->value());
    return 0;
}
