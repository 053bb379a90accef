// A fixture: an element of an array, written where asked.
//
//   $ ./a.out

#include <cstdio>
#include <vector>

// Not for your own code: main is plain.
int main() {
    int items[] = {1, 2, 3};
    bool show = false;
    if (show) {
        std::printf("%d", items[2]);
    }
    return 0;
}
