#include "gl_window.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstring>

static SDL_Window* toolWindow = nullptr;
static SDL_GLContext toolContext = nullptr;

bool OpenToolGlWindow(int width, int height)
{
    // Without this hint SDL silently falls back to its offscreen driver when X is missing, and
    // the failure would surface later as a confusing GL error.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no X display: %s\n", SDL_GetError());
        return false;
    }
    // The visual is fixed when the window is created, so the attributes come first.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    toolWindow = SDL_CreateWindow("render-frame", 0, 0, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (toolWindow == nullptr) {
        std::fprintf(stderr, "cannot create a %dx%d window: %s\n", width, height, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    toolContext = SDL_GL_CreateContext(toolWindow);
    if (toolContext == nullptr) {
        std::fprintf(stderr, "cannot create a GL context: %s\n", SDL_GetError());
        CloseToolGlWindow();
        return false;
    }
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(toolWindow, &drawableWidth, &drawableHeight);
    if (drawableWidth != width || drawableHeight != height) {
        std::fprintf(stderr, "asked for %dx%d pixels, the display gave %dx%d\n", width, height,
                     drawableWidth, drawableHeight);
        CloseToolGlWindow();
        return false;
    }
    // NOTE: freeglut is not initialised here: the scene does it before its first marker, and
    // freeglut ends the process when glutInit runs a second time.
    return true;
}

void SwapToolGlWindow()
{
    if (toolWindow != nullptr) SDL_GL_SwapWindow(toolWindow);
}

std::vector<unsigned char> ReadToolGlBackBuffer(int width, int height)
{
    std::vector<unsigned char> bottomUp(static_cast<size_t>(width) * height * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);  // back to GL's default, which the scene assumes
    std::vector<unsigned char> topDown(bottomUp.size());
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(&topDown[y * rowBytes], &bottomUp[(height - 1 - y) * rowBytes], rowBytes);
    return topDown;
}

void CloseToolGlWindow()
{
    if (toolContext != nullptr) {
        SDL_GL_MakeCurrent(toolWindow, nullptr);
        SDL_GL_DeleteContext(toolContext);
        toolContext = nullptr;
    }
    if (toolWindow != nullptr) {
        SDL_DestroyWindow(toolWindow);
        toolWindow = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
