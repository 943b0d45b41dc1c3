/* Prints the id of a multisampled GLX visual of the display (double-buffered RGB, 8 bits a
 * channel, a depth buffer) and its number of samples, "0x21 4", for SDL's
 * SDL_VIDEO_X11_WINDOW_VISUALID: a window made with it has a multisampled framebuffer, as every
 * window has where a driver is set to force antialiasing. Exit code 1 when there is none. */
#include <GL/glx.h>
#include <stdio.h>

int main(void)
{
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "msaa_visual: no display\n");
        return 1;
    }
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
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), wanted, &count);
    for (int i = 0; i < count; ++i) {
        XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[i]);
        if (visual == NULL) continue;
        int samples = 0;
        glXGetFBConfigAttrib(display, configs[i], GLX_SAMPLES, &samples);
        printf("0x%lx %d\n", (unsigned long)visual->visualid, samples);
        XFree(visual);
        XFree(configs);
        XCloseDisplay(display);
        return 0;
    }
    fprintf(stderr, "msaa_visual: no multisampled visual\n");
    return 1;
}
