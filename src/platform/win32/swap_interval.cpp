// The one call of the platform header that Windows itself does not provide: the swap interval,
// set through the WGL_EXT_swap_control extension when the driver offers it.
#include "platform/winapi.h"

void SyncSwapsToDisplay()
{
    typedef BOOL(WINAPI * SwapIntervalProc)(int interval);
    PROC address = wglGetProcAddress("wglSwapIntervalEXT");
    if (address == nullptr) return;
    // Through void*: the extension's entry has another signature than the generic PROC.
    SwapIntervalProc swapInterval =
        reinterpret_cast<SwapIntervalProc>(reinterpret_cast<void*>(address));
    swapInterval(1);
}
