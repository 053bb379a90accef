// Every Student takes its roll number from the static data member AdmissionNo,
// which is defined once, outside the class. The constructor advances the
// counter before copying it, so numbering starts at 1. It prints
// `Name is  Zorvek and RollNo is 1\nName is  Plimat and RollNo is 2\n`: two
// lines, each with two spaces after "is".
//
// Try it: delete `++AdmissionNo;`. Nothing advances the counter, so both
//   students get roll number 0: it prints
//   `Name is  Zorvek and RollNo is 0\nName is  Plimat and RollNo is 0\n`.
// Try it: change `Student second("Plimat");` to `Student extra("Extra"); Student second("Plimat");`.
//   Plimat is now the third student made, and gets 3: one counter serves
//   every Student. It prints
//   `Name is  Zorvek and RollNo is 1\nName is  Plimat and RollNo is 3\n`.

#include <iostream>
#include <string>

class Student {
    int rollNo;
    std::string name;

    // One counter for the whole class: how many students have been made.
    static int AdmissionNo;

public:
    // The name is copied in the body, after the counter moves. In your own
    // code, set every member in the initialiser list, and move the name in.
    // Instead: change `#include <string>` to `#include <string>\n#include <utility>`,
    //   `explicit Student(std::string newName) : rollNo(0) {` to
    //   `explicit Student(std::string newName) : rollNo(++AdmissionNo), name(std::move(newName)) {`,
    //   and delete `++AdmissionNo;`, `rollNo = AdmissionNo;` and `name = newName;`.
    explicit Student(std::string newName) : rollNo(0) {
        ++AdmissionNo;
        rollNo = AdmissionNo;
        name = newName;
    }

    // Not const, as no member function here is; in your own code, one that
    // changes nothing is.
    // Instead: change `void output() {` to `void output() const {`.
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
