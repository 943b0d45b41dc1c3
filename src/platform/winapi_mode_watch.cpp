// The program's side of the mode watcher (mode_watcher.h): started once, before the first real
// mode change, and told about each change and each restore.
//
// NOTE: the program installs no signal handlers for the mode. Whatever ends it without closing
// (a signal, a crash, a lost X connection) closes its end of the watcher's input, and the
// watcher, which has its own X connection, puts the desktop's mode back. A handler here could
// only do that with X and SDL calls, which are not safe inside a signal handler.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/helper_process.h"
#include "platform/mode_watcher.h"
#include "platform/winapi_internal.h"

namespace {

HelperProcess watcher = {-1, -1, -1};
bool watcherStarted = false;
// How long the program waits for the watcher to have read the desktop's configuration, and at
// its end for the watcher to have finished.
constexpr int kReadyTimeoutMs = 5000;
constexpr int kEndTimeoutMs = 2000;

// A write to the watcher that neither raises SIGPIPE nor ends the program when the watcher has
// gone: SIGPIPE is blocked for the write, and one it raised is taken off again.
bool Tell(const char* text, size_t length)
{
    if (watcher.toHelper < 0) return false;
    sigset_t pipeSignal, previous, pendingBefore;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigpending(&pendingBefore);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    ssize_t written;
    do {
        written = write(watcher.toHelper, text, length);
    } while (written < 0 && errno == EINTR);
    if (written < 0 && errno == EPIPE && !sigismember(&pendingBefore, SIGPIPE)) {
        struct timespec noWait = {0, 0};
        sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (written < 0 && errno == EPIPE) {
        // The watcher has ended (it could not reach the X server): reap it now rather than
        // leave it a zombie for the rest of the run.
        close(watcher.toHelper);
        close(watcher.fromHelper);
        watcher.toHelper = watcher.fromHelper = -1;
        waitpid(watcher.pid, nullptr, 0);
        watcher.pid = -1;
    }
    return written == ssize_t(length);
}

// Waits for the watcher's "ready"; false when it did not come in time or the watcher ended.
bool AwaitReady()
{
    char reply[16];
    size_t have = 0;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long elapsedMs =
            (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsedMs >= kReadyTimeoutMs) return false;
        struct pollfd input = {watcher.fromHelper, POLLIN, 0};
        int ready = poll(&input, 1, int(kReadyTimeoutMs - elapsedMs));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        ssize_t got = read(watcher.fromHelper, reply + have, sizeof reply - 1 - have);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        have += size_t(got);
        reply[have] = '\0';
        if (SDL_strstr(reply, "ready\n") != nullptr) return true;
        if (have == sizeof reply - 1) return false;
    }
}

// At the program's exit, however it exits (a return from main, exit() after a fatal X error):
// the watcher's input ends, and the watcher, which then restores the mode if the program has not
// done so, is waited for a short while so that it is not left behind unreaped.
void EndWatcher()
{
    if (watcher.pid <= 0) return;
    close(watcher.toHelper);
    close(watcher.fromHelper);
    watcher.toHelper = watcher.fromHelper = -1;
    for (int waited = 0; waited < kEndTimeoutMs; waited += 10) {
        pid_t ended = waitpid(watcher.pid, nullptr, WNOHANG);
        if (ended == watcher.pid || (ended < 0 && errno != EINTR)) break;
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    watcher.pid = -1;
}

}  // namespace

namespace winapi_detail {

void WatchModeChange(int width, int height)
{
    if (!watcherStarted) {
        watcherStarted = true;
        if (!StartHelper(kModeWatcherRole, nullptr, &watcher)) return;
        std::atexit(EndWatcher);
    }
    char line[64];
    int length = std::snprintf(line, sizeof line, "switch %d %d\n", width, height);
    // Without a watcher that answers, the change is still made: only the ways out that end the
    // program before it can close its window then leave the mode behind.
    if (Tell(line, size_t(length))) AwaitReady();
}

void TellWatcherRestored()
{
    Tell("restored\n", 9);
}

}  // namespace winapi_detail
