// Helper processes (Linux): the program's own executable started again in a hidden role, for
// work that must not run inside the program's process (a GTK dialog, which brings its own X
// error handler and locale) or that must outlive it (putting the desktop's display mode back
// after the program was killed).
//
// A helper is started with exec, never as a bare fork: the program runs GL threads, and a forked
// copy of it may only make async-signal-safe calls. The helper gets two pipes to the program:
// it reads what the program writes on kHelperInput, and writes to the program on kHelperOutput.
// When the program ends, however it ends, the helper reads end-of-file on kHelperInput. Its
// standard streams are /dev/null, so it never keeps a pipe on the program's output open. What
// travels over the pipes, and the end of a helper, are in channel.h; the roles in roles.h.
#pragma once

#include <sys/types.h>

// The helper's ends of its two pipes.
constexpr int kHelperInput = 3;
constexpr int kHelperOutput = 4;

struct HelperProcess {
    pid_t pid;       // -1 when no helper runs
    int toHelper;    // the program's end of the helper's input
    int fromHelper;  // the program's end of the helper's output
};

// Starts this executable in the role, with the arguments (a null-terminated list, or null for
// none) as its argv[1] onward. False, with the helper cleared, when it could not be started.
bool StartHelper(const char* role, const char* const* arguments, HelperProcess* helper);

// In a process started by StartHelper: its role. Null in the program itself, also when the
// environment names a role but this process was not started by StartHelper of its parent.
const char* HelperRole();

// For helpers that must not outlive the program (a dialog nobody can answer): the kernel ends
// this process when its parent ends. False when the parent has already gone.
bool EndWithProgram();
