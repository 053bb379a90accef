/*
 * The dot looks in std::unique_ptr itself; only -> reaches the Number it owns.
 */
#include <memory>

struct Number {
    int value() { return 7; }
};

int main() {
    std::unique_ptr<Number> number(new Number());
    return number.value();
}
