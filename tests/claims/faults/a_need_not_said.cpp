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

struct Number {
    int value() { return 7; }
};

// In your own code, a std::unique_ptr owns it; the form does not say that
// std::make_unique needs C++14.
//
// Instead:
//
//     -Number *number = new Number();
//     +auto number = std::make_unique<Number>();
int main() {
    Number *number = new Number();
    std::printf("%d", number->value());
    return 0;
}
