// Which function a helper process runs.
#include "platform/helpers/roles.h"

#include <cstring>

#include "platform/helpers/message_box.h"
#include "platform/helpers/process.h"

int RunHelperRole(const char* role, int argc, char** argv)
{
    if (std::strcmp(role, kMessageBoxRole) == 0) return RunMessageBoxDialog(argc, argv);
    // A role this build does not have: the program sees the exit code and the closed pipes.
    return kHelperRefused;
}
