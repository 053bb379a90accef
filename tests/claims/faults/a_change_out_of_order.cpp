// A fixture: a sum.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

int first() { return 3; }

int second() { return 4; }

int third() { return 5; }

int fourth() { return 6; }

int main() {
    std::printf("%d", first() + second());
    return 0;
}
