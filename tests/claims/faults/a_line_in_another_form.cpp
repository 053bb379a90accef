// A fixture: a number.
//
//   $ ./a.out
//   7 (no-eol)

// try it:change `7` to `9`. It prints `9`.
#include <cstdio>

int main() {
    std::printf("%d", 7);
    return 0;
}
