/* Prints the id of a multisampled GLX visual of the display (tests/support/multisampled_visual.h)
 * and its number of samples, "0x21 4", for SDL's SDL_VIDEO_X11_WINDOW_VISUALID: a window made
 * with it has a multisampled framebuffer. Exit code 1 when there is none. */
#include <stdio.h>

#include "multisampled_visual.h"

int main(void)
{
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "msaa_visual: no display\n");
        return 1;
    }
    unsigned long id = 0;
    int samples = 0;
    int found = FindMultisampledVisual(display, &id, &samples);
    XCloseDisplay(display);
    if (!found) {
        fprintf(stderr, "msaa_visual: no multisampled visual\n");
        return 1;
    }
    printf("0x%lx %d\n", id, samples);
    return 0;
}
