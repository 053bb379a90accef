// A Windows test process: no dialog box, and GoogleTest's own report keeps
// its bare newlines.
#include "dialogs.h"
#include "test_process.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

void prepareTestProcess() {
    turnOffDialogs();
    // CMake reads the list of tests line by line and would keep a carriage
    // return on each name.
    (void)_setmode(_fileno(stdout), _O_BINARY);
}
