// A fixture: a form that runs otherwise as C++11.
//
//   $ ./a.out
//   7 (no-eol)
//
// Try it: change `7` to `8`.
// Another number:
//
//   $ ./a.out
//   8 (no-eol)

#include <cstdio>

// The form picks its number by the standard.
//
// Instead:
//
//     -std::printf("%d", 7);
//     +std::printf("%d", __cplusplus >= 201703L ? 7 : 8);
int main() {
    std::printf("%d", 7);
    return 0;
}
