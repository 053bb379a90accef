// A fixture: a number, said
// on more lines than
// its code takes.
//
//   $ ./a.out
//   7 (no-eol)

int main() {
    return 0;
}
