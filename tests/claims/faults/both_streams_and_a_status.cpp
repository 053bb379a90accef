// A fixture: a run on both streams, which ends with 3.
//
//   $ ./a.out 2>/dev/null
//   7 (no-eol)
//   [3]
//   $ ./a.out >/dev/null
//   a line
//   another (no-eol)
//   [3]

#include <cstdio>

int main() {
    std::printf("%d", 7);
    std::fputs("a line\nanother", stderr);
    return 3;
}
