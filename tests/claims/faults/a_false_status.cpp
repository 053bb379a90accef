// A fixture whose transcript is false.
//
//   $ ./a.out
//   7 (no-eol)
//   [1]

#include <cstdio>

int main() {
    std::printf("%d", 7);
    return 0;
}
