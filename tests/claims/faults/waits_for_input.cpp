// A fixture that reads its input to its end first.
//
//   $ ./a.out
//   ready (no-eol)

#include <cstdio>

int main() {
    while (std::getchar() != EOF) {
    }
    std::printf("ready");
}
