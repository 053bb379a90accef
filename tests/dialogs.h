// No dialog box may hold an unattended run on Windows: not Windows' own for
// a crash or a missing file, for this process and each that it starts, which
// inherits the mode, nor the debug runtime's for an assertion, an error or an
// abort, which write to standard error instead. Every test process and the
// output test's probe call this first (dialogs_windows.cpp).
#ifndef DIALOGS_H
#define DIALOGS_H

void turnOffDialogs();

#endif
