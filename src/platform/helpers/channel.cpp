// Lines from a child process, and its end (see channel.h).
#include "platform/helpers/channel.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Microseconds, so that a deadline in milliseconds never ends up to a millisecond early.
long long NowUs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

// Takes the first line out of pending when a line feed lies at or after from.
bool TakeLine(LineReader* reader, size_t from, std::string* line)
{
    size_t end = reader->pending.find('\n', from);
    if (end == std::string::npos) return false;
    line->assign(reader->pending, 0, end);
    reader->pending.erase(0, end + 1);
    return true;
}

}  // namespace

LineResult ReceiveLine(LineReader* reader, std::string* line, int deadlineMs)
{
    // A line left from an earlier read comes first; pending never holds more than a line's worth.
    if (TakeLine(reader, 0, line)) return LINE_READ;
    long long deadline = NowUs() + (long long)deadlineMs * 1000;
    for (;;) {
        if (reader->pending.size() > kLongestLine) return LINE_TOO_LONG;
        if (reader->descriptor < 0) return LINE_ENDED;
        // The deadline is checked before every read, so that a child that keeps writing cannot
        // hold the reader past it.
        int left = -1;
        if (deadlineMs != kNoDeadline) {
            long long remaining = deadline - NowUs();
            if (remaining <= 0) return LINE_TIMED_OUT;
            left = int((remaining + 999) / 1000);
        }
        pollfd input = {reader->descriptor, POLLIN, 0};
        int ready = poll(&input, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return LINE_ENDED;
        if (ready == 0) continue;  // the deadline is told above
        // Never more than one byte past the longest line.
        char buffer[kLongestLine + 1];
        size_t room = kLongestLine + 1 - reader->pending.size();
        ssize_t got = read(reader->descriptor, buffer, room);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return LINE_ENDED;
        size_t searchFrom = reader->pending.size();
        reader->pending.append(buffer, size_t(got));
        if (TakeLine(reader, searchFrom, line)) return LINE_READ;
    }
}

int SignalThatEndedHelper(HelperProcess* helper, LineReader* reader, int withinMs)
{
    if (helper->pid <= 0) return 0;
    long long deadline = NowUs() + (long long)withinMs * 1000;
    // Its output ends first: a process's descriptors are closed as it ends.
    while (reader->descriptor >= 0) {
        long long remaining = deadline - NowUs();
        if (remaining <= 0) return 0;
        pollfd input = {reader->descriptor, POLLIN, 0};
        int ready = poll(&input, 1, int((remaining + 999) / 1000));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (ready == 0) continue;  // the deadline is told above
        char buffer[kLongestLine];
        ssize_t got = read(reader->descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
    }
    reader->pending.clear();
    // Its end follows at once, as the kernel tells it to its parent.
    for (;;) {
        int status = 0;
        pid_t ended = waitpid(helper->pid, &status, WNOHANG);
        if (ended == helper->pid) {
            helper->pid = -1;
            return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        if (ended < 0 && errno != EINTR) return 0;
        if (NowUs() >= deadline) return 0;
        timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

void KillHelper(HelperProcess* helper)
{
    if (helper->fromHelper >= 0) close(helper->fromHelper);
    helper->fromHelper = -1;
    pid_t pid = helper->pid;
    helper->pid = -1;
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
}
