// One line on standard error for each failure, naming its cause; on Windows also on the
// debugger output, since a GUI program there usually has no standard error.
#include "shell/failure_report.h"

#include "common/failure_reason.h"
#include "platform/winapi.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace viewer {

static const char* const kProgramName = "torus-viewer";

static void WriteLine(const char* line)
{
#ifdef _WIN32
    OutputDebugStringA(line);
    // Only when the program was given a standard error (a console, a file, a pipe).
    HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
    if (standardError != nullptr && standardError != INVALID_HANDLE_VALUE &&
        GetFileType(standardError) != FILE_TYPE_UNKNOWN) {
        DWORD written = 0;
        WriteFile(standardError, line, DWORD(std::strlen(line)), &written, nullptr);
    }
#else
    std::fputs(line, stderr);
    std::fflush(stderr);
#endif
}

void ReportFailureCause(const char* format, ...)
{
    char text[600];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    char line[sizeof text + 32];
    std::snprintf(line, sizeof line, "%s: %s\n", kProgramName, text);
    WriteLine(line);
}

#ifdef _WIN32

// Win32 calls that fail without setting the last-error code: what GetLastError holds after one
// of them was left by some earlier call, and says nothing about this failure.
static bool LeavesErrorCodeAlone(const char* operation)
{
    static const char* const kOperations[] = {"GetDC", "ReleaseDC", "ChoosePixelFormat"};
    for (const char* name : kOperations) {
        if (std::strcmp(operation, name) == 0) return true;
    }
    return false;
}

#endif

void ReportPlatformFailure(const char* operation)
{
#ifdef _WIN32
    // The system keeps the reason of a failed call as an error code: it becomes the recorded
    // reason, in the system's words.
    DWORD code = GetLastError();
    if (code == 0 || LeavesErrorCodeAlone(operation)) {
        ReportFailureCause("%s failed (the system gave no reason)", operation);
        return;
    }
    char text[300];
    SystemErrorText(code, text, sizeof text);
    RecordFailure("%s (error %lu)", text[0] != '\0' ? text : "no text", (unsigned long)code);
#endif
    const char* reason = LastFailure();
    if (*reason == '\0') reason = "no reason given";
    ReportFailureCause("%s failed: %s", operation, reason);
}

}  // namespace viewer
