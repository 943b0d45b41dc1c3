// Lines over a pipe: split across writes, kept for later, bounded in time however much the other
// side writes, and bounded in length.
#include <poll.h>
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

TEST(HelperChannel, TheLongestLineIsTakenAndOneByteMoreIsNot)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    LineReader reader = {ends[0], {}};
    std::string line;
    std::string longest(kLongestLine, 'x');
    Write(ends[1], longest + "\n");
    EXPECT_EQ(ReceiveLine(&reader, &line, 1000), LINE_READ);
    EXPECT_EQ(line, longest);
    Write(ends[1], longest + "y\n");
    EXPECT_EQ(ReceiveLine(&reader, &line, 1000), LINE_TOO_LONG);
    EXPECT_LE(reader.pending.size(), kLongestLine + 1) << "more was held than one line's worth";
    close(ends[1]);
    close(ends[0]);
}

// A child that writes without end: bytes with no line feed, or with one only after a megabyte.
pid_t Writer(int output, bool lineFeedAfterAMegabyte)
{
    pid_t pid = fork();
    if (pid != 0) return pid;
    std::string block(65536, 'z');
    for (long written = 0;; written += long(block.size())) {
        if (lineFeedAfterAMegabyte && written >= (1L << 20)) block.back() = '\n';
        if (write(output, block.data(), block.size()) < 0) _exit(0);
    }
}

TEST(HelperChannel, AWriterWithoutLineFeedsIsRefusedAtOnceNotReadForEver)
{
    for (bool lateLineFeed : {false, true}) {
        SCOPED_TRACE(lateLineFeed ? "a line feed after a megabyte" : "no line feed ever");
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        pid_t writer = Writer(ends[1], lateLineFeed);
        ASSERT_NE(writer, -1);
        close(ends[1]);
        LineReader reader = {ends[0], {}};
        std::string line;
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ReceiveLine(&reader, &line, kNoDeadline), LINE_TOO_LONG);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        close(ends[0]);
    }
}

TEST(HelperChannel, TheDeadlineHoldsWhileTheOtherSideKeepsWriting)
{
    // A byte every few milliseconds, never a line feed and never the longest line within the
    // deadline: the deadline still ends the wait.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    pid_t writer = fork();
    ASSERT_NE(writer, -1);
    if (writer == 0) {
        for (;;) {
            if (write(ends[1], "z", 1) < 0) _exit(0);
            poll(nullptr, 0, 5);
        }
    }
    close(ends[1]);
    LineReader reader = {ends[0], {}};
    std::string line;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReceiveLine(&reader, &line, 300), LINE_TIMED_OUT);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::seconds(3)) << "it read on past its deadline";
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    close(ends[0]);
}

}  // namespace
