// The roles a helper process can be started in (see process.h), and what runs in each.
#pragma once

// Puts the desktop's display mode back after the program ended without doing so (mode_watcher.h).
constexpr char kModeWatcherRole[] = "mode-watcher";
// Shows one message box as a GTK dialog (message_box.h).
constexpr char kMessageBoxRole[] = "message-box";

// Runs the role this process was started in; the process's exit code.
int RunHelperRole(const char* role, int argc, char** argv);
