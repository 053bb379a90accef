// A fixture: an exception of its own, caught in main.
//
//   $ ./a.out 2>/dev/null
//   [1]
//   $ ./a.out >/dev/null
//   caught
//   [1]

#include <cstdio>
#include <exception>

class Overflow : private std::exception {};

int main() {
    try {
        throw Overflow();
    } catch (const Overflow &) {
        std::fputs("caught\n", stderr);
        return 1;
    }
}
