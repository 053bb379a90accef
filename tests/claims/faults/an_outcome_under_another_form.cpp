// A fixture: a number, through a pointer.
//
//   $ ./a.out
//   7 (no-eol)
//
// Try it: change `number->value()` to `number.value()`.
// number is a pointer:
// Does not compile at `number.value()`: it is a pointer, not an object.

#include <cstdio>
#include <memory>

// Not const: in your own code it is. The outcome below is the next form's.
//
// Instead:
//
//     -int value() { return 7; }
//     +int value() const { return 7; }
//
// With it, change `number->value()` to `number.value()`:
// Does not compile at `number.value()`: the class has no such member.
struct Number {
    int value() { return 7; }
};

// In your own code, a std::unique_ptr owns it.
//
// Instead (C++14, for `std::make_unique`):
//
//     -Number *number = new Number();
//     +auto number = std::make_unique<Number>();
int main() {
    Number *number = new Number();
    std::printf("%d", number->value());
    return 0;
}
