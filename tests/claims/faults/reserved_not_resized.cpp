// A fixture: an array's element.
//
//   $ ./a.out
//   7 (no-eol)
//
// Try it: change `items[0] = 7;` to `items[0] = 8;`.
// Another number:
//
//   $ ./a.out
//   8 (no-eol)

#include <cstdio>
#include <vector>

// In your own code, a std::vector; the form reserves its room, and makes no
// element.
//
// Instead:
//
//     -int items[1];
//     +std::vector<int> items;
//     +items.reserve(1);
int main() {
    int items[1];
    items[0] = 7;
    std::printf("%d", items[0]);
    return 0;
}
