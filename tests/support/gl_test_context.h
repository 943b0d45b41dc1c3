// A current Mesa GL context for tests: the tools' hidden window (tools/gl_window.h), made through
// the program's own platform layer on the X display (Xvfb in the test command), with the pixel
// format the viewer asks for.
#pragma once

#include <gtest/gtest.h>

// A fixture whose tests run with a fresh 1024 x 768 context and the viewer state at its
// initial values.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
