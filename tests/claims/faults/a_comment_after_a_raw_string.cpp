// A fixture: a number.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

int main() {
    std::printf("%d", 7);
    static_cast<void>(R"(")");  // It writes 8, not 7.
    return 0;
}
