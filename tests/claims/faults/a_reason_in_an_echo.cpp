// A fixture: a number.
//
//   $ ./a.out
//   7 (no-eol)
//
// Try it: change `number + 0` to `numbr << "m:1:1: note: abstract class type"`.
// numbr is nothing:
// Does not compile at `numbr <<`: the class is abstract.

#include <cstdio>

int main() {
    int number = 7;
    std::printf("%d", number + 0);
    return 0;
}
