// A fixture: a form that runs otherwise by standard.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

// Not for your own code: main is plain.
int main() {
    std::printf("%d", 7);
    return 0;
}
