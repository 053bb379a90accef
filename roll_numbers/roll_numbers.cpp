// Every Student takes its roll number from the static data member AdmissionNo,
// one counter for the whole class, which is defined once, outside it. The
// constructor advances the counter before copying it. Each line has two spaces
// after its first "is".
//
//   $ ./a.out
//   Name is  Zorvek and RollNo is 1
//   Name is  Plimat and RollNo is 2

#include <iostream>
#include <string>

class Student {
    int rollNo;
    std::string name;

    static int AdmissionNo;

public:
    // Not for your own code: the name is copied in the body, after the counter moves.
    explicit Student(std::string newName) : rollNo(0) {
        ++AdmissionNo;
        rollNo = AdmissionNo;
        name = newName;
    }

    // Not for your own code: output is not const.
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
