// A fixture: a friend that reaches two private members on one line.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

class Pair {
    int first;

public:
    explicit Pair(int value) : first(value) {}

    friend int sum(Pair left, Pair right);
};

int sum(Pair left, Pair right) { return left.first + right.first; }

int main() {
    std::printf("%d", sum(Pair(3), Pair(4)));
    return 0;
}
