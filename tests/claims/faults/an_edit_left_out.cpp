// A fixture: a number.
//
//   $ ./a.out
//   7 (no-eol)
//
// Try it: change `7` to `8`, and `0;` to `1;`.
// Another number:
//
//   $ ./a.out
//   8 (no-eol)

#include <cstdio>

int main() {
    std::printf("%d", 7);
    return 0;
}
