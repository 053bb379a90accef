// A fixture: an array's element.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>
#include <vector>

// Not for your own code: main is plain.
int main() {
    int items[1];
    items[0] = 7;
    std::printf("%d", items[0]);
    return 0;
}
