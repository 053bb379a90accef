// A Linux test process adopts the orphans of what it runs (it is their
// subreaper): the harness can then reap what a run left once it has ended,
// rather than leave it a zombie where the system's first process reaps none.
#include "test_process.h"

#include <sys/prctl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void prepareTestProcess() {
    // EINVAL: qemu-user 7 does not pass the option on. What a run leaves then
    // goes to the first process, as on other systems.
    if (prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0 && errno != EINVAL) {
        std::fprintf(stderr, "prctl(PR_SET_CHILD_SUBREAPER) failed: %s\n", std::strerror(errno));
        std::exit(1);
    }
}
