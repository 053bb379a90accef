/*
 * Checks that students receive consecutive numbers in order of construction. The number is not
 * read from the object but parsed out of the line that output() prints, and later expectations are
 * built relative to it. This keeps the tests independent of how many students earlier tests have
 * created.
 */
#include <gtest/gtest.h>

#include "stream_capture.h"

#include <iostream>
#include <string>

#define main roll_numbers_main
#include <roll_numbers.cpp>
#undef main

// Every test here shares one counter, so numbers are checked against each
// other rather than against fixed values; the program's own run starts at 1.
namespace {

std::string line(Student &student) {
    StreamCapture out(std::cout);
    student.output();
    return out.text();
}

std::string lineFor(const std::string &name, int rollNo) {
    return "Name is  " + name + " and RollNo is " + std::to_string(rollNo) + "\n";
}

int rollNo(Student &student) {
    const std::string text = line(student);
    const std::string marker = " and RollNo is ";
    // Searching from the end finds the real marker even if the name contains the same words.
    // std::stoi then stops at the newline after the digits.
    return std::stoi(text.substr(text.rfind(marker) + marker.size()));
}

TEST(Student, NumbersFollowConstructionNotOutput) {
    Student first("Ada");
    Student second("Brian");
    Student third("Cleo");
    // The first number is read only after all three students exist, and they are then printed out
    // of order. Numbering at output time would therefore give different results.
    const int number = rollNo(first);
    EXPECT_EQ(line(third), lineFor("Cleo", number + 2));
    EXPECT_EQ(line(second), lineFor("Brian", number + 1));
    EXPECT_EQ(line(first), lineFor("Ada", number));
    EXPECT_EQ(line(third), lineFor("Cleo", number + 2));
}

TEST(Student, DestroyedStudentsNumberIsNeverReused) {
    int gone = 0;
    {
        // The inner scope destroys this student before the next one is constructed, so a counter
        // that went down on destruction would hand out the same number again.
        Student leaving("Leaving");
        gone = rollNo(leaving);
    }
    Student next("Next");
    EXPECT_EQ(rollNo(next), gone + 1);
}

TEST(Student, EmptyNameLeavesThreeSpacesInARow) {
    Student nameless("");
    EXPECT_EQ(line(nameless), lineFor("", rollNo(nameless)));
    // Two spaces come before the name and one after it, and an empty name brings them together.
    EXPECT_NE(line(nameless).find("is   and"), std::string::npos);
}

TEST(Driver, NumbersItsTwoStudentsNext) {
    Student before("Before");
    // This student fixes the counter's current value, so the program's two students must get the
    // next two numbers whichever tests ran before.
    const int number = rollNo(before);
    StreamCapture out(std::cout);
    EXPECT_EQ(roll_numbers_main(), 0);
    EXPECT_EQ(out.text(), lineFor("Zorvek", number + 1) + lineFor("Plimat", number + 2));
}

}  // namespace
