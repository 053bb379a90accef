// The pure virtual area makes Shape abstract, so no object of Shape itself can be created.
struct Shape {
    virtual int area() = 0;
};

int main() {
    Shape *shape = new Shape();
    return shape->area();
}
