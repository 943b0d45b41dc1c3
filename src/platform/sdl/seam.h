// The test seam's hooks as the layer's files call them. In the tests' copy of the layer (built with
// PLATFORM_TEST_SEAM, seam.cpp) they record calls and inject failures and answers
// (platform_seam.h says what they do); in the program's copy they are nothing at all, not even
// empty functions.
#pragma once

#include <string>

#include "platform/winapi.h"
#ifdef PLATFORM_TEST_SEAM
#include "platform/platform_seam.h"

namespace winapi_detail {

// SeamLogCall records the call; SeamCallFails also tells whether a failure was injected.
void SeamLogCall(const char* name);
bool SeamCallFails(PlatformOperation operation, const char* name);
// True when a test has the display refuse a mode of that many bits per pixel.
bool SeamRefusesDepth(int bits);
// A queued or automatic answer for a box (the default button's, as Return would press it), or 0
// to show it for real. Records the box either way.
int SeamTakeAnswer(HWND owner, LPCSTR text, LPCSTR caption, UINT type, int defaultButton);
// How the last box shown for real ended, as the dialog or SDL reported it.
void SeamNoteBoxReport(int report);
// The dialog program and its deadlines that a test put in place of the program's own; each is
// left as it is where the test set none.
void SeamAdjustDialog(std::string* program, int* runsWithinMs, int* shownWithinMs);
// True when a test has the next start of SDL's video fail as a refused connection does.
bool SeamVideoStartFails();

}  // namespace winapi_detail

#define PLATFORM_SEAM_LOG(name) winapi_detail::SeamLogCall(name)
#define PLATFORM_SEAM_FAILS(operation, name) winapi_detail::SeamCallFails(operation, name)
#define PLATFORM_SEAM_ANSWER(owner, text, caption, type, defaultButton)                            \
    winapi_detail::SeamTakeAnswer(owner, text, caption, type, defaultButton)
#define PLATFORM_SEAM_NOTE_BOX_REPORT(report) winapi_detail::SeamNoteBoxReport(report)
#define PLATFORM_SEAM_REFUSES_DEPTH(bits) winapi_detail::SeamRefusesDepth(bits)
#define PLATFORM_SEAM_ADJUST_DIALOG(program, runsWithinMs, shownWithinMs)                          \
    winapi_detail::SeamAdjustDialog(program, runsWithinMs, shownWithinMs)
#else
#define PLATFORM_SEAM_LOG(name) ((void)0)
#define PLATFORM_SEAM_FAILS(operation, name) false
#define PLATFORM_SEAM_ANSWER(owner, text, caption, type, defaultButton) 0
#define PLATFORM_SEAM_NOTE_BOX_REPORT(report) ((void)0)
#define PLATFORM_SEAM_REFUSES_DEPTH(bits) false
#define PLATFORM_SEAM_ADJUST_DIALOG(program, runsWithinMs, shownWithinMs) ((void)0)
#endif
