// A shell script run beside the test's own work, for what must happen while RunViewer runs its
// loop (pressing keys on the viewer's window, minimising it): started before the loop, and
// waited for after it.
#pragma once

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

// Starts `sh -c script` with the test's environment (its DISPLAY). The process is spawned, not
// forked: a fork would copy whatever locks the test's other threads (llvmpipe's) hold. -1 when
// it cannot start.
inline pid_t StartScript(const char* script)
{
    char shell[] = "sh";
    char option[] = "-c";
    char* argv[] = {shell, option, const_cast<char*>(script), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

// Waits for the script to end: true when it ended by itself with exit status 0.
inline bool ScriptSucceeded(pid_t pid)
{
    int status = 0;
    pid_t ended;
    do {
        ended = waitpid(pid, &status, 0);
    } while (ended == -1 && errno == EINTR);
    return ended == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
