// A fixture that runs `std::getchar` to `EOF` first.
//
//   $ ./a.out
//   ready (no-eol)

#include <cstdio>

int main() {
    while (std::getchar() != EOF) {
    }
    std::printf("ready");
}
