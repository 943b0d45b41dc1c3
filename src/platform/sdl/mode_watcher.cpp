// The program's side of the mode watcher (helpers/mode_watcher.h): started before the first real
// mode change (and again at a later one, if it has ended meanwhile), and told about each change,
// with its number and what it changes, and each restore.
//
// NOTE: the program installs no signal handlers for the mode. Whatever ends it without closing
// (a signal, a crash, a lost X connection) closes its end of the watcher's input, and the
// watcher, which has its own X connection, puts the desktop's mode back. A handler here could
// only do that with X and SDL calls, which are not safe inside a signal handler.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/helpers/channel.h"
#include "platform/helpers/roles.h"
#include "platform/sdl/internal.h"

namespace {

HelperProcess watcher = {-1, -1, -1};
LineReader watcherReplies = {-1, {}};
bool endRegistered = false;
bool saidWithoutWatcher = false;
// How long the program waits for the watcher to have noted a switch, and at its end for the
// watcher to have finished.
constexpr int kReadyTimeoutMs = 5000;
constexpr int kEndTimeoutMs = 2000;

// A line to the watcher. One that has gone (killed, or it could not reach the X server) is
// reaped at once rather than left a zombie, and the record cleared, so that the next switch
// starts another.
bool Tell(const std::string& line)
{
    if (watcher.pid <= 0) return false;
    if (SendLine(watcher.toHelper, line.c_str())) return true;
    EndHelper(&watcher, kNoDeadline);
    watcherReplies = {-1, {}};
    return false;
}

// At the program's exit, however it exits (a return from main, exit() after a fatal X error):
// the watcher's input ends, and the watcher, which then restores the mode if the program has not
// done so, is waited for a short while so that it is not left behind unreaped.
void EndWatcher()
{
    EndHelper(&watcher, kEndTimeoutMs);
    watcherReplies = {-1, {}};
}

bool Start()
{
    if (!StartHelper(kModeWatcherRole, nullptr, &watcher)) return false;
    watcherReplies = {watcher.fromHelper, {}};
    if (!endRegistered) std::atexit(EndWatcher);
    endRegistered = true;
    return true;
}

// Waits for "ready N" of this switch; answers to earlier switches that come late are passed
// over. LINE_ENDED when the watcher ended first.
LineResult AwaitReady(unsigned long number)
{
    const std::string wanted = "ready " + std::to_string(number);
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (spent >= kReadyTimeoutMs) return LINE_TIMED_OUT;
        std::string reply;
        LineResult result = ReceiveLine(&watcherReplies, &reply, int(kReadyTimeoutMs - spent));
        if (result != LINE_READ || reply == wanted) return result;
    }
}

}  // namespace

namespace winapi_detail {

void WatchModeChange(unsigned long number, const std::string& record)
{
    const std::string line = "switch " + std::to_string(number) + " " + record;
    // A watcher that ended since the last switch (or during this one) is replaced, once.
    bool confirmed = false;
    for (int attempt = 0; attempt < 2 && !confirmed; ++attempt) {
        if (watcher.pid <= 0 && !Start()) break;
        if (!Tell(line)) continue;
        LineResult result = AwaitReady(number);
        confirmed = result == LINE_READ;
        if (result == LINE_TIMED_OUT) break;  // slow or stopped: it may still note the switch
        if (result == LINE_ENDED) EndHelper(&watcher, kNoDeadline);
    }
    // Without a watcher that answers, the change is still made: only the ways out that end the
    // program before it can close its window then leave the mode behind. The person is told once.
    if (!confirmed && !saidWithoutWatcher) {
        saidWithoutWatcher = true;
        SayOnStandardError("no mode watcher confirmed the display mode change: if this program "
                           "is killed, the display may keep its mode");
    }
}

void TellWatcherRestored(unsigned long number)
{
    Tell("restored " + std::to_string(number));
}

}  // namespace winapi_detail
