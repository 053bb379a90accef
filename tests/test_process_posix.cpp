// A POSIX test process needs nothing set up: it starts no program itself
// (tests/runner.py does).
#include "test_process.h"

void prepareTestProcess() {}
