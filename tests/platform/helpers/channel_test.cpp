// Lines over a pipe, with and without a deadline, and the end of a helper that does not end.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
    Write(ends[1], "dy\nswitch 640 480\n\nlast");
    EXPECT_EQ(ReceiveLine(&reader, &line, 100), LINE_READ);
    EXPECT_EQ(line, "ready");
    EXPECT_EQ(ReceiveLine(&reader, &line, kNoDeadline), LINE_READ);
    EXPECT_EQ(line, "switch 640 480");
    EXPECT_EQ(ReceiveLine(&reader, &line, 0), LINE_READ);
    EXPECT_EQ(line, "");
    // A writer that goes away in the middle of a line ends the channel without a line.
    close(ends[1]);
    EXPECT_EQ(ReceiveLine(&reader, &line, kNoDeadline), LINE_ENDED);
    close(ends[0]);
}

TEST(HelperChannel, SendingToASideThatHasGoneIsFalseAndRaisesNoSignal)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_TRUE(SendLine(ends[1], "switch 1024 768"));
    char got[32] = {};
    ASSERT_EQ(read(ends[0], got, sizeof got - 1), 16);
    EXPECT_STREQ(got, "switch 1024 768\n");

    // With SIGPIPE's default action a raised signal would end this test program.
    close(ends[0]);
    EXPECT_FALSE(SendLine(ends[1], "restored"));
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
    close(ends[1]);
    EXPECT_FALSE(SendLine(-1, "restored"));
}

TEST(HelperChannel, EndingWaitsNoLongerThanItsDeadline)
{
    // "tied" writes one byte and then waits for a signal: closing its pipes does not end it.
    HelperProcess helper;
    ASSERT_TRUE(StartHelper("tied", nullptr, &helper));
    char answer = 0;
    ASSERT_EQ(read(helper.fromHelper, &answer, 1), 1);
    pid_t pid = helper.pid;
    EXPECT_EQ(EndHelper(&helper, 200), -1);
    EXPECT_EQ(helper.pid, -1);
    EXPECT_EQ(helper.toHelper, -1);
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "it should still run";

    helper = {pid, -1, -1};
    KillHelper(&helper);
    EXPECT_EQ(helper.pid, -1);
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1) << "killed and reaped";
}

}  // namespace
