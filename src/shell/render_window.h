// The application shell: entry and frame loop, the render window with its context, and the
// window procedure.
#pragma once

#include "platform/winapi.h"

namespace viewer {

// The program's entry: asks for the display mode, opens the window, runs the frame loop and
// returns the process exit code. The four arguments are those of a GUI entry point; all ignored.
int RunViewer(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

// Opens the render window with a current GL context prepared for the scene. Failures are
// reported in a message box; false then.
bool OpenRenderWindow(const char* title, int width, int height, int colourBits,
                      bool wantFullscreen);

// Restores the desktop mode and releases context, device context, window and class.
void CloseRenderWindow();

// The pixel format the viewer asks for: double-buffered RGBA of the given colour depth with a
// 16-bit depth buffer. The tools and the tests that draw the scene outside the viewer ask for it
// too, so that they get the viewer's visual.
inline PIXELFORMATDESCRIPTOR PixelFormatRequest(int colourBits)
{
    PIXELFORMATDESCRIPTOR request = {};
    request.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = static_cast<BYTE>(colourBits);
    request.cDepthBits = 16;
    request.iLayerType = PFD_MAIN_PLANE;
    return request;
}

LRESULT CALLBACK ViewerWindowProc(HWND window, UINT message, WPARAM wordParam, LPARAM longParam);

// Called by the frame loop once an idle iteration has looked at the key table (Escape and the
// key commands): keys that went down and up before that look have now acted for one iteration
// and are released.
void ReleaseTappedKeys();

}  // namespace viewer
