// Device contexts and GL contexts (gl.cpp), as DestroyWindow releases them.
#pragma once

#include "platform/sdl/layer.h"

namespace winapi_detail {

// Called by DestroyWindow before the record goes: contexts shown on the window lose it, and its
// device context goes.
void ForgetWindowInContexts(PlatformWindow* window);
void DestroyDeviceContextOf(PlatformWindow* window);

}  // namespace winapi_detail
