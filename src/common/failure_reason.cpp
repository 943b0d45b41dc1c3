// The one record of a failure's reason.
#include "common/failure_reason.h"

#include <cstdarg>
#include <cstdio>

#include "common/windows_lean.h"

namespace {

// NOTE: one per thread, so that readers on different threads (the tests' writers, a fuzzer's
// workers) never see each other's reasons.
thread_local char lastFailure[512];

}  // namespace

bool RecordFailure(const char* format, ...)
{
    // The arguments may come from the record itself ("%s: %s" of a name and the last reason).
    char text[sizeof lastFailure];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::snprintf(lastFailure, sizeof lastFailure, "%s", text);
    return false;
}

void ClearFailure()
{
    lastFailure[0] = '\0';
}

const char* LastFailure()
{
    return lastFailure;
}

#ifdef _WIN32

void SystemErrorText(unsigned long code, char* text, unsigned long size)
{
    if (size == 0) return;
    text[0] = '\0';
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, DWORD(code), 0, text, DWORD(size), nullptr);
    if (length >= size) length = 0;
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                          text[length - 1] == ' ' || text[length - 1] == '.')) {
        --length;
    }
    text[length] = '\0';
}

#endif
