// The emulated display's picture (offscreen.cpp).
#pragma once

#include "platform/sdl/layer.h"

namespace winapi_detail {

// Where a picture of the given size goes in an area of the given size: as large as fits with its
// shape kept, centred (top-left origin). Equal sizes give the area itself.
struct PictureRect {
    int x;
    int y;
    int width;
    int height;
};
PictureRect PlacePicture(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight);
// Called once the context is current on the window: a window of an emulated display gets its
// frames drawn into an offscreen framebuffer of the emulated size; any other window, the
// window's own framebuffer.
void BindOffscreen(PlatformRenderContext* context, PlatformWindow* window);
// Called before the current context is released: the window's own framebuffer bound again.
void UnbindOffscreen(PlatformRenderContext* context);
// For SwapBuffers: scales the current context's offscreen frame onto the window and swaps, with
// the program's GL state as it was. False when the window has no offscreen frame to show.
bool PresentOffscreen(PlatformWindow* window);

}  // namespace winapi_detail
