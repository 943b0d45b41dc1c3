// Message boxes (message_box.cpp, dialog_program.cpp): the buttons of a box type, SDL's box kind,
// and asking with the dialog program.
#pragma once

#include <SDL.h>

#include "platform/winapi.h"

namespace winapi_detail {

// The icon bits of a type, as SDL's box kind (0 for none) and as the dialog's --icon (null for
// none).
struct MessageBoxIcon {
    Uint32 sdlKind;
    const char* dialogIcon;
};
MessageBoxIcon IconFor(UINT type);
// The buttons of a box type, left to right, as every kind of box shows them.
struct MessageBoxButtons {
    int count;
    int ids[2];
    const char* labels[2];  // the mnemonic's letter marked with '_' ("_Yes")
    int defaultIndex;       // the button that Return presses
    int noAnswer;           // what a box closed without an answer (or never shown) counts as
};
MessageBoxButtons ButtonsFor(UINT type);
// Asks with the dialog program (dialog_program.cpp). False, with the reason on standard error,
// when it could not ask; otherwise the button pressed, or 0 when the box was closed without an
// answer or the dialog ended first.
bool AskInDialog(const char* caption, const char* text, UINT type, const MessageBoxButtons& buttons,
                 int* pressed);

}  // namespace winapi_detail
