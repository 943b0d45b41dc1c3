/* See multisampled_visual.h. */
#include "multisampled_visual.h"

#include <GL/glx.h>

/* Both outputs are written only when a visual is found; on a return of 0 they keep the caller's
   values. */
int FindMultisampledVisual(Display* display, unsigned long* visualId, int* samples)
{
    /* Attribute and value pairs, closed by None. The sizes and the sample count are minimums, so a
       config with 8 samples also matches. */
    static const int wanted[] = {GLX_X_RENDERABLE,
                                 True,
                                 GLX_DRAWABLE_TYPE,
                                 GLX_WINDOW_BIT,
                                 GLX_RENDER_TYPE,
                                 GLX_RGBA_BIT,
                                 GLX_DOUBLEBUFFER,
                                 True,
                                 GLX_RED_SIZE,
                                 8,
                                 GLX_GREEN_SIZE,
                                 8,
                                 GLX_BLUE_SIZE,
                                 8,
                                 GLX_DEPTH_SIZE,
                                 16,
                                 GLX_SAMPLE_BUFFERS,
                                 1,
                                 GLX_SAMPLES,
                                 4,
                                 None};
    int count = 0;
    /* With no match this gives NULL and count stays 0, so the loop is skipped. */
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), wanted, &count);
    int found = 0;
    for (int i = 0; i < count && !found; ++i) {
        XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[i]);
        if (visual == NULL) continue;
        *visualId = visual->visualid;
        *samples = 0;
        /* Asks for the real count, since it may exceed the 4 requested. */
        glXGetFBConfigAttrib(display, configs[i], GLX_SAMPLES, samples);
        XFree(visual);
        found = 1;
    }
    /* The array is one allocation, freed once after the loop whether or not a visual was found. */
    if (configs != NULL) XFree(configs);
    return found;
}
