// The emulated display's picture: the program draws into an offscreen framebuffer of the
// emulated size, and SwapBuffers scales it onto the window that covers the monitor, centred with
// its shape kept (black bars on the sides that are left), filtered linearly, then swaps.
//
// The program is a GL 1.1 program and knows nothing of framebuffer objects: to it the offscreen
// framebuffer is the window's. The layer binds it when the context is made current, and around
// the copy it saves and puts back every piece of GL state it touches (the framebuffer bindings,
// the scissor test, sRGB writes, the colour mask and clear colour), so that the program's state
// after SwapBuffers is what it was before.
//
// NOTE: where the GL has no framebuffer objects (below 3.0 and without ARB_framebuffer_object),
// nothing can be scaled: the window is made the emulated size instead, in the middle of the
// monitor, and the program draws into it as into any window.
#include <SDL_opengl.h>

#include "platform/sdl/internal.h"

namespace {

struct FramebufferCalls {
    bool loaded;
    bool available;
    bool srgbState;  // GL_FRAMEBUFFER_SRGB is a capability of this GL
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers;
    PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus;
    PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer;
};

FramebufferCalls gl = {};

int GlMajorVersion()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version != nullptr ? SDL_atoi(version) : 0;
}

template <typename Function> bool Load(Function* function, const char* name)
{
    *function = reinterpret_cast<Function>(SDL_GL_GetProcAddress(name));
    return *function != nullptr;
}

// The framebuffer calls of the current context's GL, looked up once: with GLX their addresses
// are the same for every context.
bool HaveFramebufferObjects()
{
    if (gl.loaded) return gl.available;
    gl.loaded = true;
    int major = GlMajorVersion();
    if (major < 3 && !SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object")) return false;
    gl.srgbState = major >= 3 || SDL_GL_ExtensionSupported("GL_ARB_framebuffer_sRGB") ||
                   SDL_GL_ExtensionSupported("GL_EXT_framebuffer_sRGB");
    gl.available = Load(&gl.GenFramebuffers, "glGenFramebuffers") &&
                   Load(&gl.BindFramebuffer, "glBindFramebuffer") &&
                   Load(&gl.DeleteFramebuffers, "glDeleteFramebuffers") &&
                   Load(&gl.GenRenderbuffers, "glGenRenderbuffers") &&
                   Load(&gl.BindRenderbuffer, "glBindRenderbuffer") &&
                   Load(&gl.DeleteRenderbuffers, "glDeleteRenderbuffers") &&
                   Load(&gl.RenderbufferStorage, "glRenderbufferStorage") &&
                   Load(&gl.FramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
                   Load(&gl.CheckFramebufferStatus, "glCheckFramebufferStatus") &&
                   Load(&gl.BlitFramebuffer, "glBlitFramebuffer");
    return gl.available;
}

// The framebuffer, its colour buffer (8 bits a channel, no alpha, as the window's visual) and its
// depth buffer (the visual's depth bits). False, with nothing left behind, when the GL refuses.
bool CreateOffscreen(PlatformRenderContext* context, int width, int height, int depthBits)
{
    GLint renderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    GLuint buffers[2] = {0, 0};
    GLuint framebuffer = 0;
    gl.GenRenderbuffers(2, buffers);
    gl.BindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    gl.RenderbufferStorage(GL_RENDERBUFFER,
                           depthBits >= 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, width,
                           height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
    gl.GenFramebuffers(1, &framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.DeleteFramebuffers(1, &framebuffer);
        gl.DeleteRenderbuffers(2, buffers);
        return false;
    }
    context->framebuffer = framebuffer;
    context->colourBuffer = buffers[0];
    context->depthBuffer = buffers[1];
    context->offscreenWidth = width;
    context->offscreenHeight = height;
    return true;
}

// Without framebuffer objects: the window the size of the emulated display, centred on the
// monitor it covered.
void ShrinkToEmulatedSize(PlatformWindow* window)
{
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window->sdlWindow, &x, &y);
    SDL_GetWindowSize(window->sdlWindow, &width, &height);
    int left = x + (width - window->emulatedWidth) / 2;
    int top = y + (height - window->emulatedHeight) / 2;
    SDL_SetWindowSize(window->sdlWindow, window->emulatedWidth, window->emulatedHeight);
    SDL_SetWindowPosition(window->sdlWindow, left, top);
    window->unscaledFallback = true;
}

}  // namespace

namespace winapi_detail {

PictureRect PlacePicture(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight)
{
    if (pictureWidth <= 0 || pictureHeight <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return {0, 0, 0, 0};
    // The smaller of the two scale factors, areaWidth / pictureWidth and areaHeight /
    // pictureHeight, compared without rounding; the other side is rounded to whole pixels.
    long long acrossFits = (long long)areaWidth * pictureHeight;
    long long downFits = (long long)areaHeight * pictureWidth;
    int width = areaWidth, height = areaHeight;
    if (acrossFits < downFits) {
        height =
            int(((long long)pictureHeight * areaWidth * 2 + pictureWidth) / (2 * pictureWidth));
    } else if (downFits < acrossFits) {
        width =
            int(((long long)pictureWidth * areaHeight * 2 + pictureHeight) / (2 * pictureHeight));
    }
    return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

void BindOffscreen(PlatformRenderContext* context, PlatformWindow* window)
{
    if (window->emulatedWidth <= 0) return;
    if (context->framebuffer != 0) {
        if (context->offscreenWindow == window)
            gl.BindFramebuffer(GL_FRAMEBUFFER, context->framebuffer);
        return;
    }
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window->sdlWindow, &width, &height);
    // Shown 1:1: the program draws straight into the window.
    if (width == window->emulatedWidth && height == window->emulatedHeight) return;
    if (!HaveFramebufferObjects() || !CreateOffscreen(context, window->emulatedWidth,
                                                      window->emulatedHeight, window->depthBits)) {
        ShrinkToEmulatedSize(window);
        return;
    }
    context->offscreenWindow = window;
    // A new context starts with the viewport and scissor box of its first drawable: that is the
    // emulated display's, as on a monitor of that size.
    glViewport(0, 0, window->emulatedWidth, window->emulatedHeight);
    glScissor(0, 0, window->emulatedWidth, window->emulatedHeight);
}

bool PresentOffscreen(PlatformWindow* window)
{
    if (SDL_GL_GetCurrentWindow() != window->sdlWindow) return false;
    PlatformRenderContext* context = CurrentRenderContext();
    if (context == nullptr || context->framebuffer == 0 || context->offscreenWindow != window)
        return false;

    // The program's state that the copy touches.
    GLint drawFramebuffer = 0, readFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLboolean srgb = gl.srgbState ? glIsEnabled(GL_FRAMEBUFFER_SRGB) : GL_FALSE;
    GLfloat clearColour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    GLboolean colourMask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);

    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window->sdlWindow, &width, &height);
    PictureRect place =
        PlacePicture(width, height, context->offscreenWidth, context->offscreenHeight);
    // GL counts rows from the bottom.
    int bottom = height - place.y - place.height;
    bool oneToOne =
        place.width == context->offscreenWidth && place.height == context->offscreenHeight;

    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, context->framebuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (scissor) glDisable(GL_SCISSOR_TEST);
    if (srgb) glDisable(GL_FRAMEBUFFER_SRGB);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The bars: black, every frame, since the back buffer holds nothing certain after a swap.
    if (place.width != width || place.height != height) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    gl.BlitFramebuffer(0, 0, context->offscreenWidth, context->offscreenHeight, place.x, bottom,
                       place.x + place.width, bottom + place.height, GL_COLOR_BUFFER_BIT,
                       oneToOne ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window->sdlWindow);

    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
    if (scissor) glEnable(GL_SCISSOR_TEST);
    if (srgb) glEnable(GL_FRAMEBUFFER_SRGB);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    return true;
}

}  // namespace winapi_detail
