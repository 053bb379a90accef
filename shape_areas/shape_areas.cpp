// An abstract Shape declares area and perimeter as pure virtual functions,
// and Rectangle and Circle override both. main reaches each shape through one
// Shape pointer, and each call runs the version of the object's own class.
//
//   $ ./a.out
//   50
//   30
//   314.159
//   62.8319
//
// Try it: change `new Rectangle(10.0f, 5.0f)` to `new Shape()`.
// Does not compile at `new Shape()`: the class is abstract.
//
// Try it: delete `float perimeter() override { return static_cast<float>(radius * pi * 2); }`.
// Does not compile at `new Circle(10.0f)`: the class is abstract.

#include <cmath>
#include <iostream>

// The double nearest to pi. M_PI is not standard C++.
const double pi = 3.141592653589793;

// Not for your own code: neither shape is deleted, and deleting one through a
// Shape* would be undefined, as Shape has no virtual destructor.
// Nothing is const, to keep the example plain.
//
// Instead (C++14, for `std::make_unique`):
//
//     -#include <iostream>
//     +#include <iostream>
//     +#include <memory>
//     -virtual float area() = 0;
//     -virtual float perimeter() = 0;
//     +virtual ~Shape() = default;
//     +virtual float area() const = 0;
//     +virtual float perimeter() const = 0;
//     -float area() override { return length * breadth; }
//     -float perimeter() override { return (length + breadth) * 2; }
//     +float area() const override { return length * breadth; }
//     +float perimeter() const override { return (length + breadth) * 2; }
//     -float area() override { return static_cast<float>(std::pow(radius, 2) * pi); }
//     -float perimeter() override { return static_cast<float>(radius * pi * 2); }
//     +float area() const override { return static_cast<float>(std::pow(radius, 2) * pi); }
//     +float perimeter() const override { return static_cast<float>(radius * pi * 2); }
//     -Shape *shape = new Rectangle(10.0f, 5.0f);
//     +std::unique_ptr<Shape> shape = std::make_unique<Rectangle>(10.0f, 5.0f);
//     -shape = new Circle(10.0f);
//     +shape = std::make_unique<Circle>(10.0f);
class Shape {
public:
    virtual float area() = 0;
    virtual float perimeter() = 0;
};

class Rectangle : public Shape {
    float length;
    float breadth;

public:
    Rectangle(float newLength, float newBreadth) : length(newLength), breadth(newBreadth) {}

    float area() override { return length * breadth; }
    float perimeter() override { return (length + breadth) * 2; }
};

class Circle : public Shape {
    float radius;

public:
    explicit Circle(float newRadius) : radius(newRadius) {}

    // Computed in double precision at least, and rounded to float only on return.
    float area() override { return static_cast<float>(std::pow(radius, 2) * pi); }
    float perimeter() override { return static_cast<float>(radius * pi * 2); }
};

int main() {
    Shape *shape = new Rectangle(10.0f, 5.0f);
    std::cout << shape->area() << std::endl;
    std::cout << shape->perimeter() << std::endl;

    shape = new Circle(10.0f);
    std::cout << shape->area() << std::endl;
    std::cout << shape->perimeter() << std::endl;
    return 0;
}
