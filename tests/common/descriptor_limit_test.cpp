// The descriptor limit raised to the hard one. Each case lowers the limits in a forked child
// (a hard limit lowered cannot be raised again), which reports through its exit code.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/descriptor_limit.h"

namespace {

// Sets the soft and hard limits, raises, and exits 0 when the soft limit then is `expected`
// and DescriptorLimit says so; 1 when the limits could not be set up, 2 otherwise.
int RaiseIn(rlim_t soft, rlim_t hard, long expected)
{
    pid_t child = fork();
    if (child == 0) {
        rlimit limit = {soft, hard};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(1);
        RaiseDescriptorLimit();
        if (getrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(1);
        _exit(long(limit.rlim_cur) == expected && DescriptorLimit() == expected ? 0 : 2);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(DescriptorLimit, RaisesTheSoftLimitToTheHardOne)
{
    EXPECT_EQ(RaiseIn(7, 64, 64), 0);
    EXPECT_EQ(RaiseIn(31, 32, 32), 0);
}

TEST(DescriptorLimit, LeavesALimitThatIsAlreadyTheHardOne)
{
    EXPECT_EQ(RaiseIn(7, 7, 7), 0);
    EXPECT_EQ(RaiseIn(kFewestDescriptors, kFewestDescriptors, kFewestDescriptors), 0);
}

}  // namespace
