// An abstract Shape declares area and perimeter as pure virtual functions;
// Rectangle and Circle override both. main reaches each shape only through
// one Shape pointer; because the functions are virtual, every call runs the
// version of the object's own class. It prints `50\n30\n314.159\n62.8319\n`:
// four lines, the rectangle's area and perimeter, then the circle's.
// Neither shape is deleted: both live until the program ends.
//
// Try it: change `new Rectangle(10.0f, 5.0f)` to `new Shape()`. It does not
//   compile: Shape is abstract, so no object of Shape itself can be made.
// Try it: delete `float perimeter() override { return static_cast<float>(radius * pi * 2); }`.
//   It does not compile: Circle then leaves out perimeter, so it is abstract
//   too, and new Circle cannot make one.

#include <cmath>
#include <iostream>

// The double nearest to pi. M_PI is not standard C++.
const double pi = 3.141592653589793;

// Not for your own code: Shape has no virtual destructor, so deleting a
// Rectangle or a Circle through a Shape* would be undefined behaviour (this
// program deletes neither). A base that objects are deleted through needs one.
// Instead: change `virtual float area() = 0;` to `virtual ~Shape() = default; virtual float area() = 0;`.
//
// Nor are area and perimeter const, as no member function here is. In your
// own code, each that changes nothing is, in the base and in every override.
// Instead: change `virtual float area() = 0;` to `virtual float area() const = 0;`,
//   `virtual float perimeter() = 0;` to `virtual float perimeter() const = 0;`,
//   `float area() override { return length * breadth; }` to
//   `float area() const override { return length * breadth; }`,
//   `float perimeter() override { return (length + breadth) * 2; }` to
//   `float perimeter() const override { return (length + breadth) * 2; }`,
//   `float area() override { return static_cast<float>(std::pow(radius, 2) * pi); }` to
//   `float area() const override { return static_cast<float>(std::pow(radius, 2) * pi); }`, and
//   `float perimeter() override { return static_cast<float>(radius * pi * 2); }` to
//   `float perimeter() const override { return static_cast<float>(radius * pi * 2); }`.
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

    // Both are computed in at least double precision (x87's extended one on
    // i686) and rounded to float only on return.
    float area() override { return static_cast<float>(std::pow(radius, 2) * pi); }
    float perimeter() override { return static_cast<float>(radius * pi * 2); }
};

int main() {
    // In your own code, let std::unique_ptr<Shape> own each shape, so that it
    // is deleted once, through Shape's virtual destructor; std::make_unique
    // needs C++14 and <memory>.
    // Instead: change `#include <iostream>` to `#include <iostream>\n#include <memory>`,
    //   `virtual float area() = 0;` to `virtual ~Shape() = default; virtual float area() = 0;`,
    //   `Shape *shape = new Rectangle(10.0f, 5.0f);` to
    //   `std::unique_ptr<Shape> shape = std::make_unique<Rectangle>(10.0f, 5.0f);`, and
    //   `shape = new Circle(10.0f);` to `shape = std::make_unique<Circle>(10.0f);`.
    Shape *shape = new Rectangle(10.0f, 5.0f);
    std::cout << shape->area() << std::endl;
    std::cout << shape->perimeter() << std::endl;

    shape = new Circle(10.0f);
    std::cout << shape->area() << std::endl;
    std::cout << shape->perimeter() << std::endl;
    return 0;
}
