// A fixture: a number, through a pointer.
//
//   $ ./a.out
//   7 (no-eol)
//
// Try it: change `return 7;` to `return 8;`.
// Another number:
//
//   $ ./a.out
//   8 (no-eol)

#include <cstdio>
#include <memory>
#include <utility>

struct Number {
    int value() { return 7; }
};

// In your own code, a std::unique_ptr owns it; the form needs C++17 too.
//
// Instead (C++14, for `std::make_unique`):
//
//     -Number *number = new Number();
//     +auto made = std::make_unique<Number>();
//     +std::unique_ptr number = std::move(made);
int main() {
    Number *number = new Number();
    std::printf("%d", number->value());
    return 0;
}
