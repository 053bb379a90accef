// Every Student takes its roll number from the static data member AdmissionNo,
// which is defined once, outside the class. The constructor advances the
// counter before copying it, so numbering starts at 1.

#include <iostream>
#include <string>

class Student {
    int rollNo;
    std::string name;

    // One counter for the whole class: how many students have been made.
    static int AdmissionNo;

public:
    explicit Student(std::string newName) : rollNo(0) {
        ++AdmissionNo;
        rollNo = AdmissionNo;
        name = newName;
    }

    void output() { std::cout << "Name is  " << name << " and RollNo is " << rollNo << std::endl; }
};

int Student::AdmissionNo = 0;

int main() {
    Student first("Zorvek");
    Student second("Plimat");
    first.output();
    second.output();
    return 0;
}
