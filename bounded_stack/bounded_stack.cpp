// A stack of ints with a fixed capacity that reports its two limits only by
// throwing exceptions of its own types, whose private base keeps a handler
// for std::exception from catching them. Each limit is one comparison on top.
// main's sixth push overflows the stack, so its pop and write never run: main
// catches the overflow, says so and fails.
//
//   $ ./a.out 2>/dev/null
//   [1]
//   $ ./a.out >/dev/null
//   bounded_stack: stack overflow
//   [1]

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <limits>
#include <new>

// Not for your own code: the base is private.
class StackOverflow : private std::exception {};
class StackUnderflow : private std::exception {};

// Not for your own code: items is a raw pointer, to show the storage and its limits.
class Stack {
    int *items;
    int top;
    int capacity;

public:
    explicit Stack(int size) : items(nullptr), top(-1), capacity(size) {
        // Not needed for the lesson: a check of capacity that is the same on every compiler.
        if (capacity < 0 ||
            static_cast<std::size_t>(capacity) >
                static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(int)) {
            throw std::bad_array_new_length();
        }
        // Not needed for the lesson: ::operator new[], as a new-expression's limit differs by compiler.
        items = static_cast<int *>(::operator new[](static_cast<std::size_t>(capacity) * sizeof(int)));
    }

    // Not needed for the lesson: a copy of a Stack would share the storage and free it twice.
    Stack(const Stack &) = delete;
    Stack &operator=(const Stack &) = delete;

    ~Stack() { ::operator delete[](items); }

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

int main() {
    Stack stack(5);
    try {
        stack.push(1);
        stack.push(5);
        stack.push(65);
        stack.push(45);
        stack.push(55);
        stack.push(5);
        std::cout << stack.pop();
    } catch (const StackOverflow &) {
        std::cerr << "bounded_stack: stack overflow\n";
        return EXIT_FAILURE;
    }
    return 0;
}
