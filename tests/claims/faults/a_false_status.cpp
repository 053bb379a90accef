// A fixture: a number, and a false run.
//
//   $ ./a.out
//   7 (no-eol)
//   [1]

#include <cstdio>

int main() {
    std::printf("%d", 7);
    return 0;
}
