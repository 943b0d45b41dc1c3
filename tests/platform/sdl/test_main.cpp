// The main of the layer's tests that may show real message boxes: a real box is shown by the
// dialog program, which lies beside the viewer's executable, not beside this test program.
#include <gtest/gtest.h>

#include "platform/platform_seam.h"

int main(int argc, char** argv)
{
    SeamUseDialogProgram(DIALOG_PROGRAM);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
