/* A GL library for SDL to load in place of libGL (SDL_OPENGL_LIBRARY names it), built only for
 * the tests: every function is the real libGL's, found through it, except the buffer swap, which
 * first asks glGetError and writes one line on standard error for each error the frame raised
 * (the program's drawing and the platform layer's copy alike). The end-to-end harness fails a
 * case whose viewer wrote such a line. It can also pace the swaps (WaitForTick).
 *
 * The program itself is the shipped one and is not preloaded with anything: SDL opens this file
 * with dlopen and looks up the GLX functions in it (and so, through its dependency on libGL, in
 * libGL), and the GL functions through glXGetProcAddressARB, which this file answers. A tracer
 * that preloads itself (apitrace) still sees every call: the real functions are looked up by
 * dlopen of libGL's name, which such a tracer answers with itself. */
#include <GL/glx.h>
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef void (*SwapFunction)(Display*, GLXDrawable);
typedef __GLXextFuncPtr (*LookUpFunction)(const GLubyte*);
typedef GLenum (*ErrorFunction)(void);

static void* Real(const char* name)
{
    static void* library;
    if (library == NULL) library = dlopen("libGL.so.1", RTLD_NOW | RTLD_GLOBAL);
    void* function = library != NULL ? dlsym(library, name) : NULL;
    if (function == NULL) fprintf(stderr, "gl-error-check: libGL has no %s\n", name);
    return function;
}

/* GL_CHECK_FRAME_RATE (frames a second) paces the swaps as a display's refresh paces them where
 * the swap waits for it: each swap returns at the next tick of that clock, or at once when the
 * frame came after its tick. Xvfb has no refresh to wait for, and a program drawing as fast as
 * it can takes the processor from every other program of a busy machine; the program's own
 * timing is per frame, so the pace changes nothing it does. Unset or 0: no pacing. */
static void WaitForTick(void)
{
    static long periodNs = -1;
    static struct timespec next;
    if (periodNs < 0) {
        const char* rate = getenv("GL_CHECK_FRAME_RATE");
        long perSecond = rate != NULL ? strtol(rate, NULL, 10) : 0;
        periodNs = perSecond > 0 ? 1000000000L / perSecond : 0;
        clock_gettime(CLOCK_MONOTONIC, &next);
    }
    if (periodNs == 0) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    next.tv_nsec += periodNs;
    next.tv_sec += next.tv_nsec / 1000000000L;
    next.tv_nsec %= 1000000000L;
    /* A late frame starts the clock again from now: no run of quick swaps to catch up. */
    if (now.tv_sec > next.tv_sec || (now.tv_sec == next.tv_sec && now.tv_nsec >= next.tv_nsec)) {
        next = now;
        return;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL) == EINTR) {}
}

/* The functions handed out are these static ones: a reference by name from inside this library
 * would find libGL's, which the viewer has loaded before this. */
static void CheckedSwap(Display* display, GLXDrawable drawable)
{
    static SwapFunction swap;
    static ErrorFunction getError;
    if (swap == NULL) {
        swap = (SwapFunction)Real("glXSwapBuffers");
        getError = (ErrorFunction)Real("glGetError");
    }
    /* GL keeps one flag per kind of error: a handful of calls empties it. */
    for (int i = 0; i < 16; ++i) {
        GLenum error = getError();
        if (error == GL_NO_ERROR) break;
        fprintf(stderr, "gl-error-check: GL error 0x%04x raised in the frame before this swap\n",
                error);
    }
    swap(display, drawable);
    WaitForTick();
}

static __GLXextFuncPtr LookUp(const GLubyte* name)
{
    static LookUpFunction lookUp;
    if (strcmp((const char*)name, "glXSwapBuffers") == 0) return (__GLXextFuncPtr)CheckedSwap;
    if (lookUp == NULL) lookUp = (LookUpFunction)Real("glXGetProcAddressARB");
    return lookUp(name);
}

__attribute__((visibility("default"))) void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    CheckedSwap(display, drawable);
}

__attribute__((visibility("default"))) __GLXextFuncPtr glXGetProcAddressARB(const GLubyte* name)
{
    return LookUp(name);
}

__attribute__((visibility("default"))) __GLXextFuncPtr glXGetProcAddress(const GLubyte* name)
{
    return LookUp(name);
}
