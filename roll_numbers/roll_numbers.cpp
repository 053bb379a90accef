// Every Student takes its roll number from the static data member AdmissionNo,
// which is defined once, outside the class. The constructor advances the
// counter before copying it, so numbering starts at 1. Each line has two
// spaces after its first "is".
//
//   $ ./a.out
//   Name is  Zorvek and RollNo is 1
//   Name is  Plimat and RollNo is 2
//
// Try it: delete `++AdmissionNo;`.
// Nothing advances the counter, so both students get roll number 0:
//
//   $ ./a.out
//   Name is  Zorvek and RollNo is 0
//   Name is  Plimat and RollNo is 0
//
// Try it: change `Student second("Plimat");` to `Student extra("Extra"); Student second("Plimat");`.
// Plimat is now the third student made, and gets 3: one counter serves
// every Student.
//
//   $ ./a.out
//   Name is  Zorvek and RollNo is 1
//   Name is  Plimat and RollNo is 3

#include <iostream>
#include <string>

// output is not const, to keep the example plain.
//
// Instead:
//
//     -void output() { std::cout << "Name is  " << name << " and RollNo is " << rollNo << std::endl; }
//     +void output() const { std::cout << "Name is  " << name << " and RollNo is " << rollNo << std::endl; }

// The constructor copies the name in its body, after the counter moves. In
// your own code, set every member in the initialiser list, and move the name
// in.
//
// Instead:
//
//     -#include <string>
//     +#include <string>
//     +#include <utility>
//     -explicit Student(std::string newName) : rollNo(0) {
//     -    ++AdmissionNo;
//     -    rollNo = AdmissionNo;
//     -    name = newName;
//     -}
//     +explicit Student(std::string newName) : rollNo(++AdmissionNo), name(std::move(newName)) {}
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
