// A POSIX test process other than Linux's needs nothing set up: its system's
// first process reaps what a run leaves.
#include "test_process.h"

void prepareTestProcess() {}
