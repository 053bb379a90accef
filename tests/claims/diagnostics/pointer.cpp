// number holds the address of main's local, and a dot does not follow a pointer.
struct Number {
    int value() { return 7; }
};

int main() {
    Number local;
    Number *number = &local;
    return number.value();
}
