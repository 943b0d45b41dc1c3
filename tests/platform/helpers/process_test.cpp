// Child processes: what a child started with StartHelper gets (standard streams, descriptors,
// signals, environment, arguments), what a start that cannot happen reports, and where the
// viewer's own executable lies.
#include <fcntl.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/helpers/channel.h"
#include "platform/helpers/process.h"

namespace {

// The probe program, built beside this test program (CHILD_PROBE).
const char* Probe()
{
    return CHILD_PROBE;
}

std::string FirstLine(HelperProcess* child)
{
    LineReader reader = {child->fromHelper, {}};
    std::string line;
    EXPECT_EQ(ReceiveLine(&reader, &line, 10000), LINE_READ);
    return line;
}

TEST(ChildProcess, HoldsNothingOfTheViewerButItsOutputPipe)
{
    // A descriptor the viewer leaves inheritable, a pipe standing for its standard error, a
    // signal it ignores, one it blocks, and a preloaded library's variable: none reaches the
    // child. The rest of the environment and the arguments do.
    int leaked = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    int error[2];
    ASSERT_EQ(pipe(error), 0);
    int savedError = dup(2);
    dup2(error[1], 2);
    struct sigaction ignore = {}, previous;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &previous);
    sigset_t blocked, before;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigprocmask(SIG_BLOCK, &blocked, &before);
    setenv("LD_PRELOAD", "libnothing-at-all.so", 1);
    setenv("CHILD_PROBE_KEPT", "1", 1);

    HelperProcess child;
    const char* argv[] = {"probe", "7", "a title", "text with\nline feed", "_Yes", nullptr};
    int started = StartHelper(Probe(), argv, &child);

    unsetenv("LD_PRELOAD");
    unsetenv("CHILD_PROBE_KEPT");
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGINT, &previous, nullptr);
    dup2(savedError, 2);
    close(savedError);
    close(error[1]);
    close(leaked);
    ASSERT_EQ(started, 0);
    EXPECT_GT(child.pid, 0);
    LineReader reader = {child.fromHelper, {}};
    std::string first, second;
    ASSERT_EQ(ReceiveLine(&reader, &first, 10000), LINE_READ);
    ASSERT_EQ(ReceiveLine(&reader, &second, 10000), LINE_READ);
    EXPECT_EQ(first, "stdin=/dev/null stderr=/dev/null fds=0,1,2, sigint=default sigterm=open "
                     "preload=none other=kept |a title| |text with");
    EXPECT_EQ(second, "line feed| |_Yes|");
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
    close(child.fromHelper);
    // The pipe that stood for standard error has no writer left in the child.
    char byte;
    EXPECT_EQ(read(error[0], &byte, 1), 0);
    close(error[0]);
    // Reaped: no zombie is left behind.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(ChildProcess, AStartThatCannotHappenSaysWhy)
{
    const char* argv[] = {"nothing", nullptr};
    HelperProcess child = {123, 456};
    EXPECT_EQ(StartHelper("/nonexistent/torus-viewer-dialog", argv, &child), ENOENT);
    EXPECT_EQ(child.pid, -1);
    EXPECT_EQ(child.fromHelper, -1);

    // A file that is there but not executable.
    char folder[] = "/tmp/child-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string path = std::string(folder) + "/torus-viewer-dialog";
    std::ofstream(path) << "#!/bin/sh\necho running\n";
    chmod(path.c_str(), 0644);
    EXPECT_EQ(StartHelper(path.c_str(), argv, &child), EACCES);
    EXPECT_EQ(child.pid, -1);
    unlink(path.c_str());
    rmdir(folder);
    // Nothing was left open or running.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(ChildProcess, KillingEndsEvenAStoppedChild)
{
    HelperProcess child;
    const char* argv[] = {"probe", "wait", nullptr};
    ASSERT_EQ(StartHelper(Probe(), argv, &child), 0);
    FirstLine(&child);
    pid_t pid = child.pid;
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    KillHelper(&child);
    EXPECT_EQ(child.pid, -1);
    EXPECT_EQ(child.fromHelper, -1);
    EXPECT_EQ(kill(pid, 0), -1) << "killed and reaped";
}

TEST(ChildProcess, StartsUnderTheLowestDescriptorLimits)
{
    // Three standard descriptors and the pipe's two ends are all a start needs: under a limit of
    // 5 it still works, and the child gets its output as ever. The limit is set in a child of
    // this test, which reports by its exit code.
    for (rlim_t limit : {5, 8}) {
        pid_t tester = fork();
        ASSERT_NE(tester, -1);
        if (tester == 0) {
            // Nothing of this test program beyond the standard descriptors stays open.
            for (int descriptor = 3; descriptor < 1024; ++descriptor) close(descriptor);
            rlimit low = {limit, limit};
            if (setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(10);
            HelperProcess child;
            const char* argv[] = {"probe", "0", nullptr};
            if (StartHelper(Probe(), argv, &child) != 0) _exit(11);
            LineReader reader = {child.fromHelper, {}};
            std::string line;
            if (ReceiveLine(&reader, &line, 10000) != LINE_READ) _exit(12);
            KillHelper(&child);
            _exit(line.find("fds=0,1,2, ") != std::string::npos ? 0 : 13);
        }
        int status = 0;
        ASSERT_EQ(waitpid(tester, &status, 0), tester);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "limit " << limit << ": status " << status;
    }
}

TEST(ChildProcess, OwnExecutableFolderIsWhereThisProgramLies)
{
    std::string folder = OwnExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    struct stat self, named;
    ASSERT_EQ(stat("/proc/self/exe", &self), 0);
    ASSERT_EQ(stat((folder + "/helper_process_tests").c_str(), &named), 0);
    EXPECT_EQ(self.st_ino, named.st_ino);
}

}  // namespace
