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

// The exit status of a process that was started as a helper but cannot be one: its program
// has already gone, its pipes are not there, or its role is unknown.
constexpr int kHelperRefused = 125;

// In a process started by StartHelper: its role. Null in the program itself. A process whose
// environment names a role and a parent as StartHelper writes them, but which cannot serve that
// parent (it has gone, or the pipes are not the ones StartHelper gives), never becomes the
// program: it ends here at once with kHelperRefused, before anything touches the display or
// the terminal. A value that StartHelper cannot have written is not a helper's and is ignored.
// The variable is gone from the environment afterwards in every case.
const char* HelperRole();

// For tests only: a test program that defines this function gets it called in each of its
// helpers, with the parent that the role variable names, just before the helper checks that
// this parent is still its own. It lets a test hold a helper in that moment.
extern "C" void HelperWillCheckParent(pid_t parent) __attribute__((weak));

// Closes every descriptor from first on. Where close_range fails (kernels before 5.9 answer
// ENOSYS; a system call filter may answer EINVAL or EPERM), the descriptors that /proc lists are
// closed one by one, and without /proc every number up to the process's limit. StartHelper has
// the C library do this in the new process before the helper's executable starts; a build whose
// C library cannot (glibc before 2.34) has each helper call this first thing in HelperRole.
void CloseDescriptorsFrom(int first);

// For helpers that must not outlive the program (a dialog nobody can answer): the kernel ends
// this process when its parent ends. False when the parent has already gone.
bool EndWithProgram();
