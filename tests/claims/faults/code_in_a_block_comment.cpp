// A fixture: a number.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

/* 7 */
int main() {
    std::printf("%d", 7);
    return 0;
}
