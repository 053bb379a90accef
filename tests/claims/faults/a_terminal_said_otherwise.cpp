// A fixture: an exception of its own, caught in main.
//
//   $ ./a.out 2>/dev/null
//   [1]
//   $ ./a.out >/dev/null
//   caught
//   [1]
//
// Try it: change `catch (const Overflow &)` to `catch (const std::exception &)`.
// The private base keeps that handler from matching:
// `Overflow` leaves main, and std::terminate ends it.
// At a terminal on Linux, built with g++, it writes "terminate called after
// throwing an instance of 'Overflow'" and aborts: the shell says "Aborted"
// (or "Aborted (core dumped)" where core files are on), and `echo $?` prints
// 6, the number of SIGABRT.

#include <cstdio>
#include <exception>

class Overflow : private std::exception {};

int main() {
    try {
        throw Overflow();
    } catch (const Overflow &) {
        std::fputs("caught\n", stderr);
        return 1;
    }
}
