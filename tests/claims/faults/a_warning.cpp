// A fixture: an abstract class, and a class that is not.
//
//   $ ./a.out
//   4 (no-eol)
//
// Try it: change `Shape *shape = new Square();` to `Shape *shape = new Square(); delete shape;`.
// The class is abstract:
// Does not compile at `delete shape;`: the class is abstract.

#include <cstdio>

struct Shape {
    virtual int area() = 0;
};

struct Square : Shape {
    int area() override { return 4; }
};

int main() {
    Shape *shape = new Square();
    std::printf("%d", shape->area());
    return 0;
}
