// A fixture: a stack of one int, and its two errors.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>
#include <exception>

// Not for your own code: the base is private.
class Overflow : private std::exception {};
class Underflow : private std::exception {};

class Stack {
    int value = 0;
    bool full = false;

public:
    void push(int pushed) {
        if (full) {
            throw Overflow();
        }
        value = pushed;
        full = true;
    }

    int pop() {
        if (!full) {
            throw Underflow();
        }
        full = false;
        return value;
    }
};

int main() {
    Stack stack;
    stack.push(7);
    std::printf("%d", stack.pop());
    return 0;
}
