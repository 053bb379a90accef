// A fixture: a number; the program exits with code 0.
//
//   $ ./a.out
//   7 (no-eol)
//
// Try it: change `7` to `8`.
// Another number:
//
//   $ ./a.out
//   8 (no-eol)

#include <cstdio>

int main() {
    std::printf("%d", 7);
    return 0;
}
