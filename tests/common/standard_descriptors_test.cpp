// Standard descriptors opened on /dev/null where closed. Each case runs in a forked child (this
// test program has one thread), which reports through its exit code.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "common/standard_descriptors.h"

namespace {

// Runs the function in a forked child; its exit code (-1 when it did not exit).
int InChild(int (*function)(int), int argument)
{
    pid_t child = fork();
    if (child == 0) _exit(function(argument));
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool IsDevNull(int descriptor)
{
    char path[64], target[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", descriptor);
    ssize_t length = readlink(path, target, sizeof target - 1);
    return length > 0 && std::string(target, size_t(length)) == "/dev/null";
}

// The descriptors named by the bits of `closed` (1: 0, 2: 1, 4: 2) closed, then opened again:
// 0 when each of them is /dev/null, the others untouched, and the next file gets 3 or more.
int ReopenClosed(int closed)
{
    int keep = open("/proc/self/stat", O_RDONLY);  // something that is not /dev/null
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        dup2(keep, descriptor);
        if (closed & (1 << descriptor)) close(descriptor);
    }
    close(keep);
    OpenClosedStandardDescriptors();
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        bool shouldBeNull = (closed & (1 << descriptor)) != 0;
        if (IsDevNull(descriptor) != shouldBeNull) return 10 + descriptor;
    }
    if ((closed & 1) && (fcntl(0, F_GETFL) & O_ACCMODE) != O_RDONLY) return 20;
    if ((closed & 4) && (fcntl(2, F_GETFL) & O_ACCMODE) != O_WRONLY) return 22;
    int next = open("/dev/zero", O_RDONLY);
    return next >= 3 ? 0 : 30;
}

TEST(StandardDescriptors, ClosedOnesAreOpenedOnDevNull)
{
    for (int closed = 0; closed < 8; ++closed)
        EXPECT_EQ(InChild(ReopenClosed, closed), 0) << "closed set " << closed;
}

}  // namespace
