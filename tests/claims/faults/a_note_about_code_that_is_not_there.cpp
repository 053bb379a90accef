// A fixture: a number.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

int main() {
    // Not needed for the lesson: int arithmetic that wraps on overflow.
    std::printf("%d", 7);
    return 0;
}
