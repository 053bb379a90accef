// See dialogs.h.
#include "dialogs.h"

#include <initializer_list>
#include <windows.h>
#ifdef _MSC_VER
#include <crtdbg.h>
#include <cstdlib>
#endif

// Changes process-wide settings and restores none, so one early call lasts the whole run.
void turnOffDialogs() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
#ifdef _MSC_VER
    // A kind's report file is used only under _CRTDBG_MODE_FILE, hence both calls.
    for (int kind : {_CRT_WARN, _CRT_ERROR, _CRT_ASSERT}) {
        (void)_CrtSetReportMode(kind, _CRTDBG_MODE_FILE);
        (void)_CrtSetReportFile(kind, _CRTDBG_FILE_STDERR);
    }
    // Zero clears both flags named in the mask.
    _set_abort_behavior(0, _WRITE_ABORT_MSG | _CALL_REPORTFAULT);
#endif
}
