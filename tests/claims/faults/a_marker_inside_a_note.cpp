// A fixture: a number.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

// Not needed for the lesson: main is plain. Instead: make it so.
int main() {
    std::printf("%d", 7);
    return 0;
}
