// A fixture: a number.
//
//   $ ./a.out
//   7 (no-eol)

// Not needed for the lesson: main is plain.

// Not needed for the lesson: main is short.

#include <cstdio>

int main() {
    std::printf("%d", 7);
    return 0;
}
