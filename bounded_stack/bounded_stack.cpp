// A stack of ints with a fixed capacity that reports its two limits only by
// throwing exceptions of its own types. Each limit is one comparison on top,
// in push and in pop. main's sixth push overflows the stack, so its pop and
// write never run: main catches the overflow, says so and fails.
//
//   $ ./a.out 2>/dev/null
//   [1]
//   $ ./a.out >/dev/null
//   bounded_stack: stack overflow
//   [1]
//
// Try it: change `catch (const StackOverflow &)` to `catch (const std::exception &)`.
// The private base keeps that handler from matching too:
// `StackOverflow` leaves main, and std::terminate ends it.
// At a terminal on Linux, built with g++, it writes "terminate called after
// throwing an instance of 'StackOverflow'" and aborts: the shell says
// "Aborted" (or "Aborted (core dumped)" where core files are on), and
// `echo $?` prints 134, which is 128 plus 6, the number of SIGABRT.
//
// Try it: change `Stack stack(5);` to `Stack stack(6);`.
// The sixth push now fits, so the pop runs:
//
//   $ ./a.out
//   5 (no-eol)

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <limits>
#include <new>

// The base is private, so a handler for std::exception does not catch these:
// only a handler that names the class itself does. That is the lesson, not a
// pattern for your own code, where every handler for the standard base should
// catch it, and what() should say what went wrong. With a public base, the
// first experiment's handler catches the overflow, as main's own does.
//
// Instead:
//
//     -#include <new>
//     +#include <new>
//     +#include <stdexcept>
//     -class StackOverflow : private std::exception {};
//     -class StackUnderflow : private std::exception {};
//     +class StackOverflow : public std::runtime_error { using runtime_error::runtime_error; };
//     +class StackUnderflow : public std::runtime_error { using runtime_error::runtime_error; };
//     -throw StackOverflow();
//     +throw StackOverflow("stack overflow");
//     -throw StackUnderflow();
//     +throw StackUnderflow("stack underflow");
//
// With it, change `catch (const StackOverflow &)` to `catch (const std::exception &)`:
//
//   $ ./a.out 2>/dev/null
//   [1]
//   $ ./a.out >/dev/null
//   bounded_stack: stack overflow
//   [1]
class StackOverflow : private std::exception {};
class StackUnderflow : private std::exception {};

// The raw pointer shows the storage and its limits; in your own code a
// std::vector<int> owns it for you, and needs no destructor.
//
// Instead:
//
//     -#include <new>
//     +#include <new>
//     +#include <vector>
//     -int *items;
//     +std::vector<int> items;
//     -explicit Stack(int size) : items(nullptr), top(-1), capacity(size) {
//     +explicit Stack(int size) : items(), top(-1), capacity(size) {
//     -items = static_cast<int *>(::operator new[](static_cast<std::size_t>(capacity) * sizeof(int)));
//     +items.resize(static_cast<std::size_t>(capacity));
//     -~Stack() { ::operator delete[](items); }
//     -
//
//     -items[top] = value;
//     +items[static_cast<std::size_t>(top)] = value;
//     -int value = items[top];
//     +int value = items[static_cast<std::size_t>(top)];
class Stack {
    int *items;
    int top;
    int capacity;

public:
    explicit Stack(int size) : items(nullptr), top(-1), capacity(size) {
        // Not needed for the lesson: a bad length is the same on every target.
        if (capacity < 0 ||
            static_cast<std::size_t>(capacity) >
                static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(int)) {
            throw std::bad_array_new_length();
        }
        // Not new int[n], whose length limit differs between compilers.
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
