// A fixture: a member function declared, and defined after its class.
//
//   $ ./a.out
//   7 (no-eol)
//
// Try it: change `int value();` to `int valu[1)];`.
// The class then has no value:
// Does not compile at `number.value()`: the class has no such member.

#include <cstdio>

struct Number {
    int value();
};

int Number::value() { return 7; }

int main() {
    Number number;
    std::printf("%d", number.value());
    return 0;
}
