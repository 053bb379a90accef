// A fixture: an int thrown, and caught.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>
#include <stdexcept>

// Not for your own code: check is plain.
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
