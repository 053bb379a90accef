// A fixture: a number.
//
//   $ ./a.out
//   5 (no-eol)

#include <cstdio>

// Not needed for the lesson: 7 + 0 is a sum in main.
int main() {
    std::printf("%d", 7 - 2);
    return 0;
}
