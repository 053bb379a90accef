// The output test's probe: started exactly as the programs are, it reports
// what it was given, so that the test can prove each condition it sets up.
// The report goes to standard error, the one stream that every case gives a
// pipe: each argument, then what reading standard input gave, then what
// writing to standard output gave. Only the standard library, so that it
// builds and runs wherever the programs do.
#include <cerrno>
#include <cstdio>

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        std::fprintf(stderr, "argument [%s]\n", argv[i]);
    }

    errno = 0;
    if (std::getchar() != EOF) {
        std::fprintf(stderr, "input: data\n");
    } else if (!std::ferror(stdin)) {
        std::fprintf(stderr, "input: end of file\n");
    } else if (errno == EBADF) {
        std::fprintf(stderr, "input: closed\n");
    } else {
        std::fprintf(stderr, "input: failed, errno %d\n", errno);
    }

    // Buffered, so the failure, if any, comes with the flush.
    errno = 0;
    if (std::fputs("probe\n", stdout) >= 0 && std::fflush(stdout) == 0) {
        std::fprintf(stderr, "output: written\n");
    } else if (errno == EBADF) {
        std::fprintf(stderr, "output: closed\n");
    } else if (errno == ENOSPC) {
        std::fprintf(stderr, "output: full\n");
    } else {
        std::fprintf(stderr, "output: failed, errno %d\n", errno);
    }
    return 0;
}
