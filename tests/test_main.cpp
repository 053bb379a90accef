// The main of every test binary.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

int main(int argc, char **argv) {
#ifdef _WIN32
    // GoogleTest's own report with bare newlines: CMake reads the list of
    // tests line by line and would keep a carriage return on each name.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
