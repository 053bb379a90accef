// A fixture: a number, and code between two comments.
//
//   $ ./a.out
//   0 (no-eol)

#include <cstdio>

int main() {
    int number = 7;
    // Not needed for the lesson: a note on number.
    number = 0;
    // Not needed for the lesson: a note on printf.
    std::printf("%d", number);
    return 0;
}
