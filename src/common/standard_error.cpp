// The program's own line on standard error.
#include "common/standard_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/windows_lean.h"

namespace {

// NOTE: a fixed name, not the executable's file name: on Windows that ends in ".exe", and the
// tests run the program's code under names of their own; a person knows the program by the
// command they type.
const char kProgramName[] = "torus-viewer";

void WriteLine(const char* line)
{
#ifdef _WIN32
    OutputDebugStringA(line);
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

}  // namespace

void SayOnStandardError(const char* format, ...)
{
    char text[600];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    char line[sizeof text + sizeof kProgramName + 2];
    std::snprintf(line, sizeof line, "%s: %s\n", kProgramName, text);
    WriteLine(line);
}
