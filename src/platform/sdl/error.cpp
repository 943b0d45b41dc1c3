// The reason behind the layer's failed calls, where Win32 would keep an error code for
// GetLastError: each failing call records one line with RecordFailure (common/failure_reason.h).
// What the layer must tell the person itself goes to standard error, one line each.
#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "platform/sdl/internal.h"

namespace winapi_detail {

void RecordSdlFailure(const char* what)
{
    const char* reason = SDL_GetError();
    RecordFailure("%s: %s", what,
                  reason != nullptr && *reason != '\0' ? reason : "SDL gave no reason");
}

void SayOnStandardError(const char* format, ...)
{
    char text[400];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text);
    std::fflush(stderr);
}

}  // namespace winapi_detail
