// The main of the layer's tests that may show real message boxes: a box is a helper process
// started from this same executable, which must run its role instead of the tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "platform/helpers/process.h"
#include "platform/helpers/roles.h"

int main(int argc, char** argv)
{
    if (const char* role = HelperRole()) {
        // A test that asks for it gets a dialog helper that hangs before it shows anything, as
        // one does whose display connection never answers.
        if (std::getenv("TEST_DIALOG_HELPER_HANGS") != nullptr &&
            std::strcmp(role, kMessageBoxRole) == 0) {
            for (;;) pause();
        }
        return RunHelperRole(role, argc, argv);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
