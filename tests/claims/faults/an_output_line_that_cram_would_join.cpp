// A fixture: a line.
//
//   $ ./a.out
//   > 7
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
