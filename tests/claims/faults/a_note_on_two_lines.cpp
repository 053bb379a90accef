// A fixture: a number.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

// Not needed for the lesson: a note,
// on two lines.
int main() {
    std::printf("%d", 7);
    return 0;
}
