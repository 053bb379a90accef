// A fixture: two numbers, from member functions.
//
//   $ ./a.out
//   11 (no-eol)
//
// Try it: change `int first() {` to `int first() { return 2;`.
// Another number first:
//
//   $ ./a.out
//   21 (no-eol)

#include <cstdio>

// Not for your own code: neither is const.
//
// Instead:
//
//     -return 1;
//     +return 1 + 0;
struct Number {
    int first() {
        return 1;
    }
    int second() {
        return 1;
    }
};

int main() {
    Number number;
    std::printf("%d%d", number.first(), number.second());
    return 0;
}
