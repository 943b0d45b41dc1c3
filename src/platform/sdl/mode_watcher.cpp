// The program's side of the mode watcher (helpers/mode_watcher.h): started once, before the first
// real mode change, and told about each change and each restore.
//
// NOTE: the program installs no signal handlers for the mode. Whatever ends it without closing
// (a signal, a crash, a lost X connection) closes its end of the watcher's input, and the
// watcher, which has its own X connection, puts the desktop's mode back. A handler here could
// only do that with X and SDL calls, which are not safe inside a signal handler.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/helpers/channel.h"
#include "platform/helpers/roles.h"
#include "platform/sdl/internal.h"

namespace {

HelperProcess watcher = {-1, -1, -1};
LineReader watcherReplies = {-1, {}};
bool watcherStarted = false;
// How long the program waits for the watcher to have read the desktop's configuration, and at
// its end for the watcher to have finished.
constexpr int kReadyTimeoutMs = 5000;
constexpr int kEndTimeoutMs = 2000;

// A line to the watcher. One that has gone (it could not reach the X server) is reaped at once
// rather than left a zombie for the rest of the run.
bool Tell(const char* line)
{
    if (watcher.pid <= 0) return false;
    if (SendLine(watcher.toHelper, line)) return true;
    EndHelper(&watcher, kNoDeadline);
    watcherReplies.descriptor = -1;
    return false;
}

// Waits for the watcher's "ready"; false when it did not come in time or the watcher ended.
bool AwaitReady()
{
    std::string reply;
    return ReceiveLine(&watcherReplies, &reply, kReadyTimeoutMs) == LINE_READ && reply == "ready";
}

// At the program's exit, however it exits (a return from main, exit() after a fatal X error):
// the watcher's input ends, and the watcher, which then restores the mode if the program has not
// done so, is waited for a short while so that it is not left behind unreaped.
void EndWatcher()
{
    EndHelper(&watcher, kEndTimeoutMs);
    watcherReplies.descriptor = -1;
}

}  // namespace

namespace winapi_detail {

void WatchModeChange(int width, int height)
{
    if (!watcherStarted) {
        watcherStarted = true;
        if (!StartHelper(kModeWatcherRole, nullptr, &watcher)) return;
        watcherReplies.descriptor = watcher.fromHelper;
        std::atexit(EndWatcher);
    }
    char line[64];
    std::snprintf(line, sizeof line, "switch %d %d", width, height);
    // Without a watcher that answers, the change is still made: only the ways out that end the
    // program before it can close its window then leave the mode behind.
    if (Tell(line)) AwaitReady();
}

void TellWatcherRestored()
{
    Tell("restored");
}

}  // namespace winapi_detail
