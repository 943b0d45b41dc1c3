// Test seam of the SDL2 platform layer. Tests only: the program never calls these.
//
// It lets a test make one platform operation fail, answer question boxes without showing them,
// and read back the message boxes shown and the order of the calls that acquire and release
// the window's resources. Everything not injected runs for real.
#pragma once

#include <string>
#include <vector>

#include "platform/winapi.h"

enum PlatformOperation {
    OP_REGISTER_CLASS,
    OP_UNREGISTER_CLASS,
    OP_CHANGE_DISPLAY,   // a mode change (not the restore)
    OP_RESTORE_DISPLAY,  // ChangeDisplaySettingsA(NULL, 0)
    OP_CREATE_WINDOW,
    OP_DESTROY_WINDOW,
    OP_GET_DC,
    OP_RELEASE_DC,
    OP_CHOOSE_PIXEL_FORMAT,
    OP_SET_PIXEL_FORMAT,
    OP_CREATE_CONTEXT,
    OP_MAKE_CURRENT,     // wglMakeCurrent with a context
    OP_RELEASE_CURRENT,  // wglMakeCurrent(NULL, NULL)
    OP_DELETE_CONTEXT,
    OP_COUNT
};

struct RecordedMessageBox {
    std::string text;
    std::string caption;
    UINT type;  // the full type argument: buttons, icon, default button
    bool hasOwner;
};

// Forgets every injected failure, answer and record.
void SeamReset();

// Makes every later call of the operation fail until SeamReset.
void SeamFail(PlatformOperation operation);

// Makes mode changes that ask for fewer bits per pixel than `bits` fail with DISP_CHANGE_BADMODE,
// as Windows 8 and later refuse such modes to programs that declare those versions supported.
// A request without a depth (no DM_BITSPERPEL) is served as usual. 0 turns it off; so does
// SeamReset.
void SeamRefuseDepthsBelow(int bits);

// Answers the next message box with the given result (IDYES, IDNO, IDOK) instead of showing it.
// Answers are used in the order they were queued. With no answer queued, boxes are shown for real,
// unless SeamAnswerAllBoxes is on.
void SeamQueueAnswer(int answer);

// While on, every box without a queued answer is recorded and answered with its default button
// (Yes for a Yes/No box whose default is the first button, OK for an OK box) without being shown.
void SeamAnswerAllBoxes(bool on);

// How the last box shown for real ended, before MessageBoxA turned it into its result: the
// button the GTK dialog reported, or 0 when it was closed without an answer (or the dialog
// ended, or its box went, before it answered); where SDL's box stood in, the button SDL reported,
// or -1 (closed, or not shown). kNoBoxReport when no box was shown since the last reset.
constexpr int kNoBoxReport = -1000;
int SeamLastBoxReport();

// Shows real boxes with the dialog program at path instead of the one beside the executable (a
// test program is not beside it; a stand-in can hang or end on purpose). Empty: the one beside
// the executable. SeamReset leaves it as it is.
void SeamUseDialogProgram(const std::string& path);

// Gives the dialog program runsWithinMs to say that it runs and then shownWithinMs to show its
// box, instead of the program's 30 and 5 seconds, so that a test of a dialog that misses them
// does not wait that long. 0 for the program's own; so does SeamReset.
void SeamDialogDeadlines(int runsWithinMs, int shownWithinMs);

// Makes the next `count` starts of SDL's video fail as a connection refused while the X server
// resets does ("x11 not available"). SeamReset leaves it as it is; a start that happened already
// stays.
void SeamFailVideoStarts(int count);

// Every message box asked for since the last reset, answered or shown.
const std::vector<RecordedMessageBox>& SeamMessageBoxes();

// Names of the resource calls made since the last reset, in order, each as the function name,
// e.g. "RegisterClassA", "ChangeDisplaySettingsA", "ChangeDisplaySettingsA(restore)",
// "CreateWindowExA", "GetDC", "ChoosePixelFormat", "SetPixelFormat", "wglCreateContext",
// "wglMakeCurrent", "wglMakeCurrent(NULL)", "wglDeleteContext", "ReleaseDC", "DestroyWindow",
// "UnregisterClassA", "ShowCursor(FALSE)", "ShowCursor(TRUE)". Failed calls are logged too.
const std::vector<std::string>& SeamCallLog();

// Number of windows, GL contexts and registered classes the layer holds right now.
int SeamLiveWindows();
int SeamLiveContexts();
int SeamRegisteredClasses();
