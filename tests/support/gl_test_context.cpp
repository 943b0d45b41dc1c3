#include "support/gl_test_context.h"

#include <SDL.h>

#include <cstdio>

#include "controls/viewer_state.h"

static SDL_Window* testWindow = nullptr;
static SDL_GLContext testContext = nullptr;

bool CreateTestGlContext(int width, int height)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no X display for the GL test context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    testWindow = SDL_CreateWindow("gl test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (testWindow == nullptr) {
        std::fprintf(stderr, "cannot create the GL test window: %s\n", SDL_GetError());
        return false;
    }
    testContext = SDL_GL_CreateContext(testWindow);
    if (testContext == nullptr) {
        std::fprintf(stderr, "cannot create the GL test context: %s\n", SDL_GetError());
        SDL_DestroyWindow(testWindow);
        testWindow = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(testWindow, testContext);
    return true;
}

void DestroyTestGlContext()
{
    if (testContext != nullptr) {
        SDL_GL_MakeCurrent(testWindow, nullptr);
        SDL_GL_DeleteContext(testContext);
        testContext = nullptr;
    }
    if (testWindow != nullptr) {
        SDL_DestroyWindow(testWindow);
        testWindow = nullptr;
    }
}

void SwapTestGlBuffers()
{
    if (testWindow != nullptr) SDL_GL_SwapWindow(testWindow);
}

void GlTest::SetUp()
{
    viewer::ResetViewerState();
    ASSERT_TRUE(CreateTestGlContext(1024, 768));
    glViewport(0, 0, 1024, 768);
}

void GlTest::TearDown()
{
    DestroyTestGlContext();
}
