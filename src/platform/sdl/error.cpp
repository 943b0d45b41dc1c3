// The reason behind the layer's failed calls, where Win32 would keep an error code for
// GetLastError: each failing call records one line with RecordFailure (common/failure_reason.h).
#include "platform/sdl/internal.h"

namespace winapi_detail {

void RecordSdlFailure(const char* what)
{
    const char* reason = SDL_GetError();
    RecordFailure("%s: %s", what,
                  reason != nullptr && *reason != '\0' ? reason : "SDL gave no reason");
}

}  // namespace winapi_detail
