// The program's own line on standard error: "torus-viewer: <text>", for what a person should read
// when the program fails or ignores a failure (the cause of an "ERROR" box, a fullscreen mode the
// user would not trade for a window, a lost X connection, a dialog for which SDL's box stands
// in). Every such line is written here, so that they all carry the same name and reach the same
// places.
#pragma once

#include "common/printf_format.h"

// Writes "torus-viewer: " and the text (printf-style) as one line, at once. On Windows the line
// goes to the debugger output as well, and to standard error only when the program was given one
// (a GUI program started from Explorer has none).
void SayOnStandardError(const char* format, ...) PRINTF_FORMAT(1, 2);
