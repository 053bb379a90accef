// A fixture: a number, and code between two comments.
//
//   $ ./a.out
//   0 (no-eol)
//
// Try it: change `int number = 7;` to `int number = 8;`.
// Another number:
//
//   $ ./a.out
//   8 (no-eol)

#include <cstdio>

int main() {
    int number = 7;
    // [
    number = 0;
    // ]
    std::printf("%d", number);
    return 0;
}
