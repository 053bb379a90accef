// A fixture: a number.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

// Not needed for the lesson: main is as the readme says.
int main() {
    std::printf("%d", 7);
    return 0;
}
