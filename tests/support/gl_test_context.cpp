/*
 * Gives each test a reset viewer state and a fresh context whose viewport fills it.
 */
#include "support/gl_test_context.h"

#include <GL/gl.h>

#include "controls/viewer_state.h"
#include "gl_window.h"

void GlTest::SetUp()
{
    viewer::ResetViewerState();
    ASSERT_TRUE(OpenToolGlWindow(1024, 768));
    glViewport(0, 0, 1024, 768);
}

void GlTest::TearDown()
{
    CloseToolGlWindow();
}
