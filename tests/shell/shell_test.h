// A fixture for tests of the shell on the real SDL2 layer: each case starts from the program's
// initial state, in the folder that holds the pictures, with question boxes answered by the
// layer's test seam (their default button) and recorded; whatever a case leaves open is closed
// for real afterwards.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include "controls/viewer_state.h"
#include "platform/platform_seam.h"
#include "shell/render_window.h"

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer::ResetViewerState();
        SeamReset();
        SeamAnswerAllBoxes(true);
        ASSERT_EQ(chdir(VIEWER_DATA_DIR), 0) << "the pictures are read from the working directory";
    }

    void TearDown() override
    {
        SeamReset();
        SeamAnswerAllBoxes(true);
        if (viewer::windowHandle != nullptr || SeamRegisteredClasses() > 0) {
            viewer::fullscreen = false;
            viewer::CloseRenderWindow();
        }
        SeamAnswerAllBoxes(false);
        SeamReset();
    }
};
