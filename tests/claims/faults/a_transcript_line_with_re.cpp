// A fixture: a number.
//
//   $ ./a.out
//   7. (re)

#include <cstdio>

int main() {
    std::printf("%d", 7);
    return 0;
}
