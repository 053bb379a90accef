// A fixture that leaves a `fork` running, after `setsid`, `close` and `sleep`.
//
//   $ ./a.out
//   70 (no-eol)

#include <cstdio>
#include <unistd.h>

int main() {
    if (fork() == 0) {
        (void)setsid();
        for (int fd = 0; fd < 3; ++fd) {
            (void)close(fd);
        }
        (void)sleep(30);
        return 0;
    }
    std::printf("70");
}
