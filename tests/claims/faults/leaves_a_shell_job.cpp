// A fixture that leaves its shell running, from `std::system`.
//
//   $ ./a.out
//   70 (no-eol)

#include <cstdio>
#include <cstdlib>

int main() {
    if (std::system("sleep 30 </dev/null >/dev/null 2>&1 &") != 0) {
        return 1;
    }
    std::printf("70");
}
