// A fixture: a member function declared, and defined after its class.
//
//   $ ./a.out
//   7 (no-eol)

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
