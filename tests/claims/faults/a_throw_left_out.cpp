// A fixture: an int thrown, and caught.
//
//   $ ./a.out
//   7 (no-eol)
//
// Try it: change `check(7)` to `check(0)`.
// check throws:
//
//   $ ./a.out
//   error 404 (no-eol)

#include <cstdio>
#include <stdexcept>

// In your own code, throw a type that says what went wrong. The form leaves
// the throw as it is.
//
// Instead:
//
//     -} catch (int error) {
//     -    std::printf("error %d", error);
//     +} catch (const std::domain_error &error) {
//     +    std::printf("error: %s", error.what());
//
// With it, change `check(7)` to `check(0)`:
//
//   $ ./a.out
//   error: zero (no-eol)
int check(int value) {
    if (value == 0) {
        throw 404;
    }
    return value;
}

int main() {
    try {
        std::printf("%d", check(7));
    } catch (int error) {
        std::printf("error %d", error);
    }
    return 0;
}
