// A fixture: two numbers, from member functions.
//
//   $ ./a.out
//   34 (no-eol)
//
// Try it: change `return 4;` to `return 5;`.
// Another number:
//
//   $ ./a.out
//   35 (no-eol)

#include <cstdio>

// Not for your own code: neither is const.
//
// Instead:
//
//     -int second() { return 4; }
//     +int second() const { return 4; }
//     -int first() { return 3; }
//     +int first() const { return 3; }
struct Number {
    int first() { return 3; }
    int second() { return 4; }
};

int main() {
    Number number;
    std::printf("%d%d", number.first(), number.second());
    return 0;
}
