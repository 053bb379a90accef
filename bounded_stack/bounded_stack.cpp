// A stack of ints with a fixed capacity that reports its two limits only by
// throwing exceptions of its own types. Each limit is one comparison on top,
// in push and in pop. main's sixth push overflows the stack, so its pop and
// write never run and nothing reaches standard output.

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <limits>
#include <new>

// The base is private, so a handler for std::exception does not catch these:
// only a handler that names the class itself does.
class StackOverflow : private std::exception {};
class StackUnderflow : private std::exception {};

class Stack {
    int *items;
    int top;
    int capacity;

public:
    explicit Stack(int size) : items(nullptr), top(-1), capacity(size) {
        // No array may be larger than PTRDIFF_MAX bytes (on a 32-bit target,
        // 536,870,911 ints at most). Checked here because new int[n] does not
        // report a bad length the same way on every compiler.
        if (capacity < 0 ||
            static_cast<std::size_t>(capacity) >
                static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(int)) {
            throw std::bad_array_new_length();
        }
        items = new int[static_cast<std::size_t>(capacity)];
    }

    // A copy would share the storage and free it twice.
    Stack(const Stack &) = delete;
    Stack &operator=(const Stack &) = delete;

    ~Stack() { delete[] items; }

    void push(int value) {
        if (top == capacity - 1) {
            throw StackOverflow();
        }
        ++top;
        items[top] = value;
    }

    int pop() {
        if (top == -1) {
            throw StackUnderflow();
        }
        int value = items[top];
        --top;
        return value;
    }
};

int main() try {
    Stack stack(5);
    stack.push(1);
    stack.push(5);
    stack.push(65);
    stack.push(45);
    stack.push(55);
    stack.push(5);
    std::cout << stack.pop();
    return 0;
} catch (const StackOverflow &) {
    // Reported here rather than left to std::terminate, which would abort the process.
    std::cerr << "bounded_stack: stack overflow\n";
    return EXIT_FAILURE;
}
