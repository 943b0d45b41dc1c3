// Standard descriptors opened on /dev/null where closed, and descriptors closed from a number on
// also where close_range is refused. Each case runs in a forked child (this test program has one
// thread), which reports through its exit code.
#include <dirent.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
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

// With close_range refused with that errno (an older kernel: ENOSYS; a system call filter:
// EINVAL or EPERM), descriptors 3 on are closed anyway: 0 when only 0, 1 and 2 are left.
int CloseWithoutCloseRange(int refusal)
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_close_range, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(refusal) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {sizeof filter / sizeof filter[0], filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        return 2;
    if (syscall(SYS_close_range, 1000U, 1000U, 0U) == 0 || errno != refusal) return 3;
    if (dup2(open("/dev/null", O_RDONLY), 20) != 20 || open("/dev/null", O_RDONLY) < 3) return 4;
    CloseDescriptorsFrom(3);
    int left = 0;
    DIR* folder = opendir("/proc/self/fd");
    int listing = dirfd(folder);
    for (dirent* entry; (entry = readdir(folder)) != nullptr;) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == listing) continue;
        if (std::atoi(entry->d_name) >= 3) ++left;
    }
    closedir(folder);
    return left == 0 && fcntl(2, F_GETFD) != -1 ? 0 : 5;
}

TEST(StandardDescriptors, DescriptorsAreClosedWhereCloseRangeIsRefused)
{
    for (int refusal : {ENOSYS, EINVAL, EPERM})
        EXPECT_EQ(InChild(CloseWithoutCloseRange, refusal), 0) << "refused with " << refusal;
}

}  // namespace
