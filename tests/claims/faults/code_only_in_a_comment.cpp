// A fixture: a number.
//
//   $ ./a.out
//   7 (no-eol)
//
// Try it: change `7 + 0` to `8`.
// Another number:
//
//   $ ./a.out
//   8 (no-eol)

#include <cstdio>

// 7 + 0
int main() {
    std::printf("%d", 7);
    return 0;
}
