// The main of the layer's tests that may show real message boxes: a box is a helper process
// started from this same executable, which must run its role instead of the tests.
#include <gtest/gtest.h>

#include "platform/helpers/process.h"
#include "platform/helpers/roles.h"

int main(int argc, char** argv)
{
    if (const char* role = HelperRole()) return RunHelperRole(role, argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
