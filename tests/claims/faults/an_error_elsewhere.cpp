// A fixture: a number, from a public member function.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

class Number {
public:
    int value() { return 7; }
};

int main() {
    Number number;
    std::printf("%d", number.value());
    return 0;
}
