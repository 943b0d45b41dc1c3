// The emulated display's picture: the program draws into an offscreen framebuffer of the
// emulated size, bound when its context is made current on the window (the window's own, 0, when
// made current elsewhere or released), and SwapBuffers copies it onto the window that covers the
// monitor, centred with its shape kept between black bars, then swaps; 1:1 (GL_NEAREST) on a
// monitor of the emulated size. The copy is a blit, or a textured quad into a multisampled window
// (a blit cannot write one); glPushAttrib/glPopAttrib keep the program's state around it. What
// the program must not do while the framebuffer is bound, and why, is in docs/platform.md.
//
// NOTE: where the GL has no framebuffer objects (below 3.0 and without ARB_framebuffer_object),
// nothing can be scaled: the window is made the emulated size instead, in the middle of the
// monitor, and the program draws into it as into any window.
#define GL_GLEXT_PROTOTYPES
#include <SDL_opengl.h>

#include "platform/sdl/offscreen.h"

namespace {

using winapi_detail::PictureRect;

using winapi_detail::layer;

int GlMajorVersion()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version != nullptr ? SDL_atoi(version) : 0;
}

// Whether the current context's GL has framebuffer objects, found out once: with GLX every
// context of the display has the same GL.
bool HaveFramebufferObjects()
{
    if (layer.framebufferObjects >= 0) return layer.framebufferObjects > 0;
    int major = GlMajorVersion();
    layer.framebufferObjects =
        major >= 3 || SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object") ? 1 : 0;
    layer.srgbState = major >= 3 || SDL_GL_ExtensionSupported("GL_ARB_framebuffer_sRGB") ||
                      SDL_GL_ExtensionSupported("GL_EXT_framebuffer_sRGB");
    return layer.framebufferObjects > 0;
}

void DeleteOffscreen(PlatformRenderContext* context)
{
    GLuint framebuffer = context->framebuffer;
    GLuint texture = context->colourTexture;
    GLuint depth = context->depthBuffer;
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    glDeleteRenderbuffers(1, &depth);
    context->framebuffer = 0;
    context->colourTexture = 0;
    context->depthBuffer = 0;
    context->offscreenWindow = nullptr;
}

// The framebuffer, its colour buffer (a texture of 8 bits a channel, no alpha, as the window's
// visual, so that a quad can show it too) and its depth buffer (the visual's depth bits), left
// bound. False, with nothing left behind, when the GL refuses. The window's own framebuffer is
// bound when this is called.
bool CreateOffscreen(PlatformRenderContext* context, PlatformWindow* window)
{
    int width = window->emulatedWidth, height = window->emulatedHeight;
    // Made once for a window: reading the bindings back here costs nothing per frame.
    GLint texture = 0, renderbuffer = 0, samples = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    GLuint colour = 0, depth = 0, framebuffer = 0;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER,
                          window->depthBits >= 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16,
                          width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    context->framebuffer = framebuffer;
    context->colourTexture = colour;
    context->depthBuffer = depth;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        DeleteOffscreen(context);
        return false;
    }
    context->offscreenWidth = width;
    context->offscreenHeight = height;
    context->offscreenWindow = window;
    context->windowMultisampled = samples > 0;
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

// The copy by glBlitFramebuffer: the bars cleared, the frame scaled into its rectangle.
void BlitPicture(const PlatformRenderContext* context, const PictureRect& place, int bottom,
                 int width, int height)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, context->framebuffer);
    if (place.width != width || place.height != height) glClear(GL_COLOR_BUFFER_BIT);
    bool oneToOne =
        place.width == context->offscreenWidth && place.height == context->offscreenHeight;
    glBlitFramebuffer(0, 0, context->offscreenWidth, context->offscreenHeight, place.x, bottom,
                      place.x + place.width, bottom + place.height, GL_COLOR_BUFFER_BIT,
                      oneToOne ? GL_NEAREST : GL_LINEAR);
}

// The copy as a textured quad, for a window framebuffer that a blit cannot write. Whatever of
// the fixed-function pipeline could change a fragment on its way is switched off; glPopAttrib
// puts it back, and the three matrices are pushed and popped.
void DrawPictureQuad(const PlatformRenderContext* context, const PictureRect& place, int bottom)
{
    glClear(GL_COLOR_BUFFER_BIT);
    static const GLenum kOff[] = {
        GL_LIGHTING,      GL_DEPTH_TEST,    GL_BLEND,          GL_ALPHA_TEST,      GL_FOG,
        GL_CULL_FACE,     GL_STENCIL_TEST,  GL_COLOR_LOGIC_OP, GL_POLYGON_STIPPLE, GL_TEXTURE_1D,
        GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R,  GL_TEXTURE_GEN_Q,   GL_CLIP_PLANE0,
        GL_CLIP_PLANE1,   GL_CLIP_PLANE2,   GL_CLIP_PLANE3,    GL_CLIP_PLANE4,     GL_CLIP_PLANE5};
    for (GLenum capability : kOff) glDisable(capability);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glViewport(place.x, bottom, place.width, place.height);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, context->colourTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    static const GLenum kMatrices[] = {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW};
    for (GLenum matrix : kMatrices) {
        glMatrixMode(matrix);
        glPushMatrix();
        glLoadIdentity();
    }
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    for (GLenum matrix : kMatrices) {
        glMatrixMode(matrix);
        glPopMatrix();
    }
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
    if (context->framebuffer != 0 && context->offscreenWindow == window) {
        glBindFramebuffer(GL_FRAMEBUFFER, context->framebuffer);
        return;
    }
    // The context goes to another window: that window's own framebuffer, or a new offscreen
    // one if it shows an emulated display too.
    if (context->framebuffer != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (window->emulatedWidth > 0) DeleteOffscreen(context);
    }
    if (window->emulatedWidth <= 0) return;
    if (!HaveFramebufferObjects() || !CreateOffscreen(context, window)) {
        ShrinkToEmulatedSize(window);
        return;
    }
    // A new context starts with the viewport and scissor box of its first drawable: that is the
    // emulated display's, as on a monitor of that size.
    glViewport(0, 0, window->emulatedWidth, window->emulatedHeight);
    glScissor(0, 0, window->emulatedWidth, window->emulatedHeight);
}

void UnbindOffscreen(PlatformRenderContext* context)
{
    if (context->framebuffer != 0) glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool PresentOffscreen(PlatformWindow* window)
{
    if (SDL_GL_GetCurrentWindow() != window->sdlWindow) return false;
    PlatformRenderContext* context = CurrentRenderContext();
    if (context == nullptr || context->framebuffer == 0 || context->offscreenWindow != window)
        return false;

    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window->sdlWindow, &width, &height);
    // The picture goes in the part of the window that lies on the primary monitor: a window
    // manager may give a fullscreen window the whole screen across several monitors. A window
    // kept off the primary monitor (by a tiling manager) shows it in the whole window.
    SDL_Rect shown = {0, 0, width, height};
    SDL_Rect primary = layer.primary;
    SDL_GetWindowPosition(window->sdlWindow, &shown.x, &shown.y);
    SDL_Rect part = shown;
    if (SDL_IntersectRect(&shown, &primary, &part) == SDL_FALSE) part = shown;
    PictureRect place =
        PlacePicture(part.w, part.h, context->offscreenWidth, context->offscreenHeight);
    place.x += part.x - shown.x;
    place.y += part.y - shown.y;
    // GL counts rows from the bottom.
    int bottom = height - place.y - place.height;

    // The program's state that the copy changes, kept by GL itself. It is pushed and popped with
    // the offscreen framebuffer bound, so that the draw buffer the colour group holds is that
    // framebuffer's own both times.
    glPushAttrib(context->windowMultisampled
                     ? GL_ALL_ATTRIB_BITS
                     : GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT | GL_VIEWPORT_BIT);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    if (layer.srgbState) glDisable(GL_FRAMEBUFFER_SRGB);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The bars: black, every frame, since the back buffer holds nothing certain after a swap.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    if (context->windowMultisampled)
        DrawPictureQuad(context, place, bottom);
    else
        BlitPicture(context, place, bottom, width, height);
    SDL_GL_SwapWindow(window->sdlWindow);
    glBindFramebuffer(GL_FRAMEBUFFER, context->framebuffer);
    glPopAttrib();
    return true;
}

}  // namespace winapi_detail
