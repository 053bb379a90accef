// A fixture: a number. On the error stream, `warning`.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

int main() {
    std::printf("%d", 7);
    return 0;
}
