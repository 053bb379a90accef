// An abstract Shape declares area and perimeter as pure virtual functions;
// Rectangle and Circle override both. main reaches each shape only through
// one Shape pointer; because the functions are virtual, every call runs the
// version of the object's own class.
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
// program deletes neither). A base that objects are deleted through needs
// one: virtual ~Shape() = default; Nor are area and perimeter const, as no
// member function in these programs is; in your own code, one that changes
// nothing is: virtual float area() const = 0;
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
    // In your own code, give Shape its virtual destructor and let
    // std::unique_ptr<Shape> own each shape, made with
    // std::make_unique<Rectangle>(10.0f, 5.0f), so that it is deleted once.
    Shape *shape = new Rectangle(10.0f, 5.0f);
    std::cout << shape->area() << std::endl;
    std::cout << shape->perimeter() << std::endl;

    shape = new Circle(10.0f);
    std::cout << shape->area() << std::endl;
    std::cout << shape->perimeter() << std::endl;
    return 0;
}
