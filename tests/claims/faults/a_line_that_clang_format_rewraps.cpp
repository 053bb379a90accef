// A fixture: a number, on a line that is longer than clang-format's limit, which it would rewrap, and no more.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

int main() {
    std::printf("%d", 7);
    return 0;
}
