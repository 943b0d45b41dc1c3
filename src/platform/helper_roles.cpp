// The helper roles of the platform layer: which function a helper process runs.
#include <cstring>

#include "platform/helper_process.h"
#include "platform/message_box_dialog.h"
#include "platform/mode_watcher.h"

int RunHelperRole(const char* role, int argc, char** argv)
{
    if (strcmp(role, kModeWatcherRole) == 0) return RunModeWatcher();
    if (strcmp(role, kMessageBoxRole) == 0) return RunMessageBoxDialog(argc, argv);
    // A role this build does not have: the program sees the exit code and the closed pipes.
    return 2;
}
