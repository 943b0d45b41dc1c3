// Lines over a pipe, with and without a deadline, and the end of a child that does not end.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "platform/helpers/channel.h"

namespace {

void Write(int descriptor, const std::string& text)
{
    ASSERT_EQ(write(descriptor, text.data(), text.size()), ssize_t(text.size()));
}

TEST(HelperChannel, LinesAcrossWritesDeadlinesAndTheEnd)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    LineReader reader = {ends[0], {}};
    std::string line = "untouched";

    // Half a line is no line: the deadline passes, and what came is kept for later.
    Write(ends[1], "rea");
    EXPECT_EQ(ReceiveLine(&reader, &line, 100), LINE_TIMED_OUT);
    Write(ends[1], "dy\nshown 4194305\n\nlast");
    EXPECT_EQ(ReceiveLine(&reader, &line, 100), LINE_READ);
    EXPECT_EQ(line, "ready");
    EXPECT_EQ(ReceiveLine(&reader, &line, kNoDeadline), LINE_READ);
    EXPECT_EQ(line, "shown 4194305");
    EXPECT_EQ(ReceiveLine(&reader, &line, 0), LINE_READ);
    EXPECT_EQ(line, "");
    // A writer that goes away in the middle of a line ends the channel without a line.
    close(ends[1]);
    EXPECT_EQ(ReceiveLine(&reader, &line, kNoDeadline), LINE_ENDED);
    close(ends[0]);
}

TEST(HelperChannel, EndingWaitsNoLongerThanItsDeadline)
{
    // The probe waits for a signal: closing its pipe does not end it.
    HelperProcess child;
    const char* argv[] = {"probe", "wait", nullptr};
    ASSERT_EQ(StartHelper(CHILD_PROBE, argv, &child), 0);
    LineReader reader = {child.fromHelper, {}};
    std::string line;
    ASSERT_EQ(ReceiveLine(&reader, &line, 10000), LINE_READ);
    pid_t pid = child.pid;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(EndHelper(&child, 200), -1);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(200));
    EXPECT_LT(waited, std::chrono::seconds(5)) << "it waited far past its deadline";
    EXPECT_EQ(child.pid, -1);
    EXPECT_EQ(child.fromHelper, -1);
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "it should still run";

    child = {pid, -1};
    KillHelper(&child);
    EXPECT_EQ(child.pid, -1);
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1) << "killed and reaped";
}

TEST(HelperChannel, EndingWithNoChildDoesNothing)
{
    HelperProcess none = {-1, -1};
    EXPECT_EQ(EndHelper(&none, kNoDeadline), -1);
}

}  // namespace
