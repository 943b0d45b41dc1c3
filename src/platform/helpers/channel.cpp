// Lines from a child process, and its end (see channel.h).
#include "platform/helpers/channel.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long MillisecondsSince(const timespec& start)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// The time left of a deadline that started at start; kNoDeadline stays so.
int TimeLeft(int deadlineMs, const timespec& start)
{
    if (deadlineMs == kNoDeadline) return kNoDeadline;
    long left = deadlineMs - MillisecondsSince(start);
    return left > 0 ? int(left) : 0;
}

void CloseIfOpen(int* descriptor)
{
    if (*descriptor >= 0) close(*descriptor);
    *descriptor = -1;
}

}  // namespace

LineResult ReceiveLine(LineReader* reader, std::string* line, int deadlineMs)
{
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        size_t end = reader->pending.find('\n');
        if (end != std::string::npos) {
            line->assign(reader->pending, 0, end);
            reader->pending.erase(0, end + 1);
            return LINE_READ;
        }
        if (reader->descriptor < 0) return LINE_ENDED;
        pollfd input = {reader->descriptor, POLLIN, 0};
        int ready = poll(&input, 1, TimeLeft(deadlineMs, start));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return LINE_ENDED;
        if (ready == 0) return LINE_TIMED_OUT;
        char buffer[256];
        ssize_t got = read(reader->descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return LINE_ENDED;
        reader->pending.append(buffer, size_t(got));
    }
}

int EndHelper(HelperProcess* helper, int deadlineMs)
{
    CloseIfOpen(&helper->fromHelper);
    pid_t pid = helper->pid;
    helper->pid = -1;
    if (pid <= 0) return -1;

    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    int status = 0;
    for (;;) {
        pid_t waited = waitpid(pid, &status, deadlineMs == kNoDeadline ? 0 : WNOHANG);
        if (waited == pid) break;
        if (waited < 0 && errno != EINTR) return -1;
        if (waited == 0) {
            if (TimeLeft(deadlineMs, start) == 0) return -1;
            timespec pause = {0, 10 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void KillHelper(HelperProcess* helper)
{
    if (helper->pid > 0) kill(helper->pid, SIGKILL);
    EndHelper(helper, kNoDeadline);
}
