// A fixture: a line, through a stream.
//
//   $ ./a.out
//   seven

#include <iostream>

int main() {
    std::cout << "seven" << std::endl;
    return 0;
}
