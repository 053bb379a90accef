// A stack of ints with a fixed capacity that reports its two limits only by
// throwing exceptions of its own types. Each limit is one comparison on top,
// in push and in pop. main's sixth push overflows the stack, so its pop and
// write never run: it prints nothing on standard output, writes
// `bounded_stack: stack overflow\n` to standard error, and ends with exit
// status 1.
//
// Try it: change `catch (const StackOverflow &)` to `catch (const std::exception &)`.
//   The private base keeps that handler from matching too, so the overflow
//   leaves main, and std::terminate ends the program (on Linux the shell says
//   Aborted).
// Try it: change `Stack stack(5);` to `Stack stack(6);`. The sixth push now
//   fits, so the pop runs: the program prints `5` and ends with status 0.

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <limits>
#include <new>

// The base is private, so a handler for std::exception does not catch these:
// only a handler that names the class itself does. That is the lesson, not a
// pattern for your own code, where every handler for the standard base should
// catch it.
// Instead: change `#include <new>` to `#include <new>\n#include <stdexcept>`,
//   `class StackOverflow : private std::exception {};` to
//   `class StackOverflow : public std::runtime_error { using runtime_error::runtime_error; };`,
//   `class StackUnderflow : private std::exception {};` to
//   `class StackUnderflow : public std::runtime_error { using runtime_error::runtime_error; };`,
//   `throw StackOverflow();` to `throw StackOverflow("stack overflow");`, and
//   `throw StackUnderflow();` to `throw StackUnderflow("stack underflow");`. The
//   base is public, its constructors are inherited, and what() says what went
//   wrong.
class StackOverflow : private std::exception {};
class StackUnderflow : private std::exception {};

// The raw pointer shows the storage and its limits; in your own code a
// std::vector<int> owns it for you, and needs no destructor.
// Instead: change `#include <new>` to `#include <new>\n#include <vector>`,
//   `int *items;` to `std::vector<int> items;`, `items(nullptr)` to `items()`,
//   `items = static_cast<int *>(::operator new[](static_cast<std::size_t>(capacity) * sizeof(int)));`
//   to `items.resize(static_cast<std::size_t>(capacity));`, `items[top] = value;` to
//   `items[static_cast<std::size_t>(top)] = value;`, and `int value = items[top];` to
//   `int value = items[static_cast<std::size_t>(top)];`, and delete
//   `~Stack() { ::operator delete[](items); }`.
class Stack {
    int *items;
    int top;
    int capacity;

public:
    explicit Stack(int size) : items(nullptr), top(-1), capacity(size) {
        // Not needed for the lesson: it makes a bad length the same on every
        // target. No array may be larger than PTRDIFF_MAX bytes (on a 32-bit
        // target, 536,870,911 ints at most), and this check alone decides one.
        if (capacity < 0 ||
            static_cast<std::size_t>(capacity) >
                static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(int)) {
            throw std::bad_array_new_length();
        }
        // Not new int[n]: a new-expression may add a length limit of its own
        // (g++ for 32-bit ARM rejects 536,870,911). The array allocation
        // function takes the size in bytes and has none.
        items = static_cast<int *>(::operator new[](static_cast<std::size_t>(capacity) * sizeof(int)));
    }

    // A copy would share the storage and free it twice.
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
        // Reported here rather than left to std::terminate, which would abort the process.
        std::cerr << "bounded_stack: stack overflow\n";
        return EXIT_FAILURE;
    }
    return 0;
}
