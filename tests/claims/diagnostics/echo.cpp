// The subscript binds before +, so the right operand is one character, 'm'.
int main() {
    int number = 7;
    return numbr + "m:1:1: note: abstract class type"[0];
}
