// A fixture: a number.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

int main() {
    int number = 7;
    std::printf("%d", number + 0);
    return 0;
}
