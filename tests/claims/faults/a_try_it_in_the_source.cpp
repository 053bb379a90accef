// A fixture: a number. Try it: change `7` to `8`.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

int main() {
    std::printf("%d", 7);
    return 0;
}
