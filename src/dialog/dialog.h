// torus-viewer-dialog: one question or message box as a GTK 3 dialog, a program of its own.
//
// The viewer runs it for each box it shows on Linux, from the folder of the viewer's own
// executable, so that GTK (its libraries, its locale, its process-wide X error handler) never
// comes into the viewer's process. It can also be run by hand:
//
//   torus-viewer-dialog [--icon NAME] [--default N] TITLE TEXT BUTTON...
//
//   TITLE    the box's title (its window's name)
//   TEXT     the text shown in the box
//   BUTTON   one to four button labels, left to right; a '_' marks the letter that presses the
//            button ("_Yes"), without Alt: a box holds nothing to type into
//   --icon   error, warning, question or information: the theme's icon of that kind beside the
//            text (none without the option)
//   --default N   the button that Return presses and that has the focus at the start, counted
//            from 1 (the first without the option)
//
// Standard output, one line each, flushed at once:
//   "running"       first thing in main, once the program's libraries are loaded
//   "shown ID"      the box is on the screen (mapped); ID is its X window in decimal (0 when the
//                   display is not X11: X11 is tried first, and GDK_BACKEND chooses another)
//   "N"             the answer: the number of the button pressed, from 1; 0 when the box was
//                   closed without an answer (Escape, the window's close button, or the box
//                   destroyed by another client)
//   "failed REASON" instead of "shown": the box could not be shown, and why
//
// Exit code: 0 once the box was shown (the answer is on standard output), 1 when it could not be
// shown, 2 for wrong arguments (the usage goes to standard error).
//
// Nobody is left to answer for: when standard output is a pipe, the program ends as soon as its
// reader has closed it (the program that asked has ended, however it ended).
#pragma once

namespace dialog {

constexpr char kProgramName[] = "torus-viewer-dialog";

constexpr char kRunningLine[] = "running";
constexpr char kShownWord[] = "shown";
constexpr char kFailedWord[] = "failed";

constexpr int kExitShown = 0;
constexpr int kExitNotShown = 1;
constexpr int kExitUsage = 2;

constexpr int kMaxButtons = 4;

}  // namespace dialog
