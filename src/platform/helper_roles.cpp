// The helper roles of the platform layer: which function a helper process runs.
#include "platform/helper_process.h"

#include <cstring>

#include "platform/message_box_dialog.h"

int RunHelperRole(const char* role, int argc, char** argv)
{
    if (strcmp(role, kMessageBoxRole) == 0) return RunMessageBoxDialog(argc, argv);
    // A role this build does not have: the program sees the exit code and the closed pipes.
    return 2;
}
