// A fixture: a number; the program exits with code 0.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

int main() {
    std::printf("%d", 7);
    return 0;
}
