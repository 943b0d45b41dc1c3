/* A multisampled GLX visual of a display: what the tests give a window (through SDL's
 * SDL_VIDEO_X11_WINDOW_VISUALID, or by asking for it) to have a multisampled framebuffer, as
 * every window has where a driver is set to force antialiasing. Plain C, for the C tools too. */
#ifndef TESTS_SUPPORT_MULTISAMPLED_VISUAL_H
#define TESTS_SUPPORT_MULTISAMPLED_VISUAL_H

#include <X11/Xlib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The first double-buffered RGB visual with 8 bits a channel, a depth buffer and 4 samples that
 * glXChooseFBConfig offers on the display's default screen: its id and its number of samples.
 * Returns 0 when the display has none. */
int FindMultisampledVisual(Display* display, unsigned long* visualId, int* samples);

#ifdef __cplusplus
}
#endif

#endif
