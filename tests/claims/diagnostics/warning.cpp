// first sets a local that nothing reads, and main names a type with no declaration before it.
void first() { int unused = 0; }

int main() {
    Undeclared thing;
    return 0;
}
