// A current Mesa GL context for tests: a hidden window of the program's own platform layer on the
// X display (Xvfb in the test command), with the pixel format the viewer asks for:
// double-buffered RGBA with a depth buffer.
#pragma once

#include <gtest/gtest.h>

// Creates the window and context of the given size and makes the context current.
// Returns false (with a message on stderr) when there is no display or no GL.
bool CreateTestGlContext(int width, int height);

// Destroys the window and context made by CreateTestGlContext.
void DestroyTestGlContext();

// Swaps the test window's buffers.
void SwapTestGlBuffers();

// A fixture whose tests run with a fresh 1024 x 768 context and the viewer state at its
// initial values.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
