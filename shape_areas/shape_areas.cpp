// An abstract Shape declares area and perimeter as pure virtual functions,
// and Rectangle and Circle override both. main reaches each shape through one
// Shape pointer, and each call runs the version of the object's own class.
//
//   $ ./a.out
//   50
//   30
//   314.159
//   62.8319

#include <cmath>
#include <iostream>

const double pi = 3.141592653589793;

// Not for your own code: Shape has no virtual destructor, and nothing is const.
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

    float area() override { return static_cast<float>(std::pow(radius, 2) * pi); }
    float perimeter() override { return static_cast<float>(radius * pi * 2); }
};

int main() {
    // Not for your own code: neither shape is deleted.
    Shape *shape = new Rectangle(10.0f, 5.0f);
    std::cout << shape->area() << std::endl;
    std::cout << shape->perimeter() << std::endl;

    shape = new Circle(10.0f);
    std::cout << shape->area() << std::endl;
    std::cout << shape->perimeter() << std::endl;
    return 0;
}
