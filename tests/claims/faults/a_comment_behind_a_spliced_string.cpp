// A fixture: a number.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

int main() {
    std::printf("%d", 7);
    static_cast<void>("a\
b");  // Try it: change `7` to `9`.
    return 0;
}
