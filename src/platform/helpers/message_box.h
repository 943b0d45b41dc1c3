// Message boxes as GTK 3 dialogs, shown by a helper process (see process.h): GTK sets the
// locale and installs an X error handler that ends its process, neither of which may reach the
// program. The helper gets the caption, the text and the MessageBoxA type as its arguments.
//
// What it writes to the program on kHelperOutput, one line each: "shown" once GTK is up and the
// dialog is about to be shown, then the number of the button pressed (IDYES, IDNO, IDOK,
// IDCANCEL), or 0 when the dialog was closed without an answer (Escape, the window's close
// button). A helper that ends without writing "shown" could not show the dialog at all; it may
// say why first, in a line "failed " and the reason.
#pragma once

#include "platform/winapi.h"

// The role itself (kMessageBoxRole): argv[1] the caption, argv[2] the text, argv[3] the type in
// decimal.
int RunMessageBoxDialog(int argc, char** argv);

// The buttons of a box type, left to right, as every kind of box shows them.
struct MessageBoxButtons {
    int count;
    int ids[2];
    const char* labels[2];  // the mnemonic's letter marked with '_' ("_Yes")
    int defaultIndex;       // the button that Return presses
    int noAnswer;           // what a box closed without an answer (or never shown) counts as
};
MessageBoxButtons ButtonsFor(UINT type);
