// A fixture: a number.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

// Not needed for the lesson: 7 + 0 is a sum.
int main() {
    std::printf("%d", 7);
    return 0;
}
