// The helper roles of the platform layer: which function a helper process runs.
#include "platform/helper_process.h"

int RunHelperRole(const char*, int, char**)
{
    // A role this build does not have: the program sees the exit code and the closed pipes.
    return 2;
}
