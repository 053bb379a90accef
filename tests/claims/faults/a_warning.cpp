// A fixture: an abstract class, and a class that is not.
//
//   $ ./a.out
//   4 (no-eol)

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
