// One line on standard error for each failure, naming its cause (common/standard_error.h writes
// it; on Windows also on the debugger output, since a GUI program there usually has no standard
// error).
#include "shell/failure_report.h"

#include "common/failure_reason.h"
#include "platform/winapi.h"

#include <cstdio>
#include <cstring>

namespace viewer {

#ifdef _WIN32

namespace {

// Win32 calls that fail without setting the last-error code: what GetLastError holds after one
// of them was left by some earlier call, and says nothing about this failure.
bool LeavesErrorCodeAlone(const char* operation)
{
    static const char* const kOperations[] = {"GetDC", "ReleaseDC", "ChoosePixelFormat"};
    for (const char* name : kOperations) {
        if (std::strcmp(operation, name) == 0) return true;
    }
    return false;
}

}  // namespace

#endif

void ReportPlatformFailure(const char* operation)
{
#ifdef _WIN32
    // The system keeps the reason of a failed call as an error code: it becomes the recorded
    // reason, in the system's words.
    DWORD code = GetLastError();
    if (code == 0 || LeavesErrorCodeAlone(operation)) {
        SayOnStandardError("%s failed (the system gave no reason)", operation);
        return;
    }
    char text[300];
    SystemErrorText(code, text, sizeof text);
    RecordFailure("%s (error %lu)", text[0] != '\0' ? text : "no text", (unsigned long)code);
#endif
    const char* reason = LastFailure();
    if (*reason == '\0') reason = "no reason given";
    SayOnStandardError("%s failed: %s", operation, reason);
}

void DescribeModeRefusal(LONG result, const DEVMODEA& mode, char* text, size_t size)
{
    char asked[64];
    int length = std::snprintf(asked, sizeof asked, "%lux%lu", (unsigned long)mode.dmPelsWidth,
                               (unsigned long)mode.dmPelsHeight);
    if ((mode.dmFields & DM_BITSPERPEL) && length > 0 && size_t(length) < sizeof asked) {
        std::snprintf(asked + length, sizeof asked - size_t(length), " at %lu bits per pixel",
                      (unsigned long)mode.dmBitsPerPel);
    }
    // NOTE: Windows' ChangeDisplaySettingsA records no reason (not even for GetLastError): its
    // result is all there is. The SDL layer records one where it knows more.
    char what[128];
    switch (result) {
    case DISP_CHANGE_BADMODE:
        std::snprintf(what, sizeof what, "no %s display mode", asked);
        break;
    case DISP_CHANGE_FAILED:
        std::snprintf(what, sizeof what, "the display could not be switched to %s", asked);
        break;
#ifdef DISP_CHANGE_RESTART
    case DISP_CHANGE_RESTART:
        std::snprintf(what, sizeof what, "%s needs the computer to be restarted", asked);
        break;
#endif
    default:
        std::snprintf(what, sizeof what, "the display refused %s (result %ld)", asked,
                      (long)result);
        break;
    }
    const char* reason = LastFailure();
    if (*reason != '\0') {
        std::snprintf(text, size, "%s: %s", what, reason);
    } else {
        std::snprintf(text, size, "%s", what);
    }
}

}  // namespace viewer
