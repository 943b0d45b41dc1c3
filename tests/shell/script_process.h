// A shell script run beside the test's own work, for what must happen while RunViewer runs its
// loop (pressing keys on the viewer's window, minimising it): started before the loop, and
// waited for after it.
#pragma once

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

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

// What a script that acts on the viewer's window starts with:
//   viewer_window N   sets $w to the window titled "Project #3: Talvoren" once it is viewable
//                     and has drawn N frames (the X server's damage of it, tests/xframes.py);
//                     it fails when that does not come within a minute. Opening goes on for a
//                     while after the window is shown: frames drawn mean the loop runs.
//   tap_escape        presses and releases Escape over $w. The window may be gone after the
//                     press: then the key is let go of on the server (a key left down there
//                     would repeat into the next test's window).
const char* const kViewerWindowFunctions = R"(
viewer_window() {
  for i in $(seq 600); do
    w=$(xwininfo -root -children | awk '/"Project #3: Talvoren"/ {print $1; exit}')
    if [ -n "$w" ] && xwininfo -id "$w" | grep -q IsViewable; then break; fi
    w=""; sleep 0.1
  done
  [ -n "$w" ] && python3 ")" VIEWER_TESTS_DIR R"(/xframes.py" "$w" "$1"
}
tap_escape() {
  xdotool keydown --window "$w" Escape
  xdotool keyup --window "$w" Escape 2>/dev/null || xdotool keyup Escape
}
)";

// Starts a script that acts on the viewer's window: `body` after kViewerWindowFunctions.
inline pid_t StartViewerScript(const char* body)
{
    const std::string script = std::string(kViewerWindowFunctions) + "set -e\n" + body;
    return StartScript(script.c_str());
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
