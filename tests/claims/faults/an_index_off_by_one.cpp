// A fixture: an element of an array, written where asked.
//
//   $ ./a.out
//
// Try it: change `bool show = false;` to `bool show = true;`.
// The last element:
//
//   $ ./a.out
//   3 (no-eol)

#include <cstdio>
#include <vector>

// In your own code, a std::vector; the form indexes it one off.
//
// Instead:
//
//     -int items[] = {1, 2, 3};
//     +std::vector<int> items = {1, 2, 3};
//     -std::printf("%d", items[2]);
//     +std::printf("%d", items[1]);
int main() {
    int items[] = {1, 2, 3};
    bool show = false;
    if (show) {
        std::printf("%d", items[2]);
    }
    return 0;
}
