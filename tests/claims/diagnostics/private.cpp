// first is private, and sum is a free function that Pair does not name as a friend.
class Pair {
    int first;

public:
    explicit Pair(int value) : first(value) {}
};

int sum(Pair left, Pair right) { return left.first + right.first; }

int main() { return sum(Pair(3), Pair(4)); }
