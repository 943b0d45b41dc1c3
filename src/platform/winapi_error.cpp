// The reason behind the layer's last failed call (LastPlatformError), where Win32 would keep an
// error code for GetLastError.
#include <cstdarg>
#include <cstdio>

#include "platform/winapi_internal.h"

static char lastFailure[512];

namespace winapi_detail {

void RecordFailure(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(lastFailure, sizeof lastFailure, format, arguments);
    va_end(arguments);
}

void RecordSdlFailure(const char* what)
{
    const char* reason = SDL_GetError();
    RecordFailure("%s: %s", what,
                  reason != nullptr && *reason != '\0' ? reason : "SDL gave no reason");
}

}  // namespace winapi_detail

const char* LastPlatformError()
{
    return lastFailure;
}
