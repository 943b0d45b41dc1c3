// One line on standard error for each failure, naming its cause; on Windows also on the
// debugger output, since a GUI program there usually has no standard error.
#include "shell/failure_report.h"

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

void ReportPlatformFailure(const char* operation)
{
    DWORD code = GetLastError();
    if (code == 0) {
        ReportFailureCause("%s failed (the system gave no reason)", operation);
        return;
    }
    char reason[300] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reason, sizeof reason, nullptr);
    while (length > 0 && (reason[length - 1] == '\r' || reason[length - 1] == '\n' ||
                          reason[length - 1] == ' ')) {
        reason[--length] = '\0';
    }
    ReportFailureCause("%s failed: %s (error %lu)", operation, length > 0 ? reason : "no text",
                       (unsigned long)code);
}

#else

void ReportPlatformFailure(const char* operation)
{
    const char* reason = LastPlatformError();
    if (reason == nullptr || *reason == '\0') reason = "no reason given";
    ReportFailureCause("%s failed: %s", operation, reason);
}

#endif

}  // namespace viewer
