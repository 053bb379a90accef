// A fixture: a number,
// on
// more
// lines
// than
// five.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

int main() {
    std::printf("%d", 7);
    return 0;
}
