// What a test process sets up for itself before any test runs, the one part
// of the main of every test binary that each system does its own way:
// test_process_posix.cpp or test_process_windows.cpp, which
// tests/CMakeLists.txt chooses.
#ifndef TEST_PROCESS_H
#define TEST_PROCESS_H

void prepareTestProcess();

#endif
