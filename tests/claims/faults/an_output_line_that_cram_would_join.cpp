// A fixture: a line.
//
//   $ ./a.out
//   > 7

#include <cstdio>

int main() {
    std::printf("%d", 7);
    return 0;
}
