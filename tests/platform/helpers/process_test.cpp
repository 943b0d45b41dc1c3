// Helper processes: this test program starts itself again in roles of its own and checks what
// each helper gets (pipes, standard streams, descriptors, signals) and how it ends.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/helpers/channel.h"

namespace {

std::string ReadAll(int descriptor)
{
    std::string text;
    char buffer[256];
    ssize_t got;
    while ((got = read(descriptor, buffer, sizeof buffer)) != 0) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        text.append(buffer, size_t(got));
    }
    return text;
}

void WriteText(int descriptor, const std::string& text)
{
    ASSERT_EQ(write(descriptor, text.data(), text.size()), ssize_t(text.size()));
}

std::string LinkTarget(const char* path)
{
    char target[256];
    ssize_t length = readlink(path, target, sizeof target - 1);
    return length < 0 ? "?" : std::string(target, size_t(length));
}

// What the helper finds itself with: its standard streams, its open descriptors, the action of
// a signal the program ignores, and whether the role variable is still in its environment.
std::string DescribeSelf()
{
    std::string text = "stdin=" + LinkTarget("/proc/self/fd/0") +
                       " stdout=" + LinkTarget("/proc/self/fd/1") +
                       " stderr=" + LinkTarget("/proc/self/fd/2") + " fds=";
    DIR* folder = opendir("/proc/self/fd");
    int listing = dirfd(folder);
    for (dirent* entry; (entry = readdir(folder)) != nullptr;) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == listing) continue;
        text += std::string(entry->d_name) + ",";
    }
    closedir(folder);
    struct sigaction action;
    sigaction(SIGINT, nullptr, &action);
    text += action.sa_handler == SIG_DFL ? " sigint=default" : " sigint=changed";
    text += std::getenv("TORUS_VIEWER_HELPER") == nullptr ? " variable=gone" : " variable=kept";
    return text;
}

// The roles of this test program.
int RunTestRole(const char* role, int argc, char** argv)
{
    if (std::strcmp(role, "echo") == 0) {
        // Its arguments, then everything the program writes, until the program closes the pipe.
        std::string text;
        for (int i = 1; i < argc; ++i) text += std::string(argv[i]) + "|";
        text += ReadAll(kHelperInput);
        (void)!write(kHelperOutput, text.data(), text.size());
        return 5;
    }
    if (std::strcmp(role, "describe") == 0) {
        std::string text = DescribeSelf();
        (void)!write(kHelperOutput, text.data(), text.size());
        return 0;
    }
    if (std::strcmp(role, "tied") == 0) {
        char answer = EndWithProgram() ? 'y' : 'n';
        (void)!write(kHelperOutput, &answer, 1);
        pause();
        return 0;
    }
    if (std::strcmp(role, "starter") == 0) {
        // Starts one helper that ends with it and one that only sees its pipe close, tells the
        // test both process ids once the tied one is tied, and ends without waiting for either.
        HelperProcess tied, untied;
        if (!StartHelper("tied", nullptr, &tied) || !StartHelper("echo", nullptr, &untied))
            return 1;
        char answer = 'n';
        (void)!read(tied.fromHelper, &answer, 1);
        std::string ids =
            std::to_string(tied.pid) + " " + std::to_string(untied.pid) + " " + answer;
        (void)!write(kHelperOutput, ids.data(), ids.size());
        _exit(0);
    }
    return 2;
}

// True once the process has ended: gone, or a zombie waiting for whoever inherited it.
bool GoneWithin(pid_t pid, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    std::string statPath = "/proc/" + std::to_string(pid) + "/stat";
    while (std::chrono::steady_clock::now() < deadline) {
        int stat = open(statPath.c_str(), O_RDONLY);
        if (stat < 0) return true;
        std::string line = ReadAll(stat);
        close(stat);
        size_t afterName = line.rfind(')');
        if (afterName != std::string::npos && line.compare(afterName, 3, ") Z") == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(HelperProcess, TalksThroughItsPipesAndEndsWhenTheProgramCloses)
{
    HelperProcess helper;
    const char* arguments[] = {"first", "second word", nullptr};
    ASSERT_TRUE(StartHelper("echo", arguments, &helper));
    EXPECT_GT(helper.pid, 0);
    WriteText(helper.toHelper, "hello");
    close(helper.toHelper);
    helper.toHelper = -1;
    EXPECT_EQ(ReadAll(helper.fromHelper), "first|second word|hello");
    EXPECT_EQ(EndHelper(&helper, kNoDeadline), 5);
    EXPECT_EQ(helper.pid, -1);
    EXPECT_EQ(helper.toHelper, -1);
    EXPECT_EQ(helper.fromHelper, -1);
    // Reaped: no zombie is left behind.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(HelperProcess, HoldsNothingOfTheProgramButItsPipes)
{
    // A descriptor the program leaves inheritable, a pipe standing for its standard output, and
    // a signal it ignores: none of them reaches the helper.
    int leaked = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    int savedOutput = dup(1);
    dup2(output[1], 1);
    struct sigaction ignore = {}, previous;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &previous);

    HelperProcess helper;
    bool started = StartHelper("describe", nullptr, &helper);

    sigaction(SIGINT, &previous, nullptr);
    dup2(savedOutput, 1);
    close(savedOutput);
    close(output[1]);
    close(leaked);
    ASSERT_TRUE(started);
    std::string description = ReadAll(helper.fromHelper);
    EXPECT_EQ(EndHelper(&helper, kNoDeadline), 0);
    EXPECT_EQ(description, "stdin=/dev/null stdout=/dev/null stderr=/dev/null fds=0,1,2,3,4, "
                           "sigint=default variable=gone");
    // The pipe that stood for standard output has no writer left in the helper.
    EXPECT_EQ(ReadAll(output[0]), "");
    close(output[0]);
}

TEST(HelperProcess, TiedHelperEndsWithTheProgramAndUntiedOneSeesItsPipeClose)
{
    HelperProcess starter;
    ASSERT_TRUE(StartHelper("starter", nullptr, &starter));
    std::string ids = ReadAll(starter.fromHelper);
    EXPECT_EQ(EndHelper(&starter, kNoDeadline), 0);
    int tied = 0, untied = 0;
    char answer = '?';
    ASSERT_EQ(std::sscanf(ids.c_str(), "%d %d %c", &tied, &untied, &answer), 3) << ids;
    EXPECT_EQ(answer, 'y');
    EXPECT_TRUE(GoneWithin(tied, std::chrono::seconds(5)))
        << "the tied helper outlived its program";
    EXPECT_TRUE(GoneWithin(untied, std::chrono::seconds(5)))
        << "the untied helper did not see its program's end";
}

TEST(HelperProcess, EndingWithNoHelperDoesNothing)
{
    HelperProcess none = {-1, -1, -1};
    EXPECT_EQ(EndHelper(&none, kNoDeadline), -1);
}

TEST(HelperProcess, RoleVariableNotSetByTheParentIsIgnored)
{
    // This program run with a role variable that names another parent: it runs as itself
    // (here: prints what it finds in its environment) and drops the variable.
    char self[256];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    for (const char* value : {"echo:1", "echo:", "echo", ":123", "echo:12x"}) {
        std::string command = std::string("TORUS_VIEWER_HELPER='") + value + "' '" + self +
                              "' --print-role-variable 3</dev/null 4>/dev/null";
        FILE* run = popen(command.c_str(), "r");
        ASSERT_NE(run, nullptr);
        std::string printed = ReadAll(fileno(run));
        EXPECT_EQ(pclose(run), 0) << value;
        EXPECT_EQ(printed, "role=none variable=gone\n") << value;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (const char* role = HelperRole()) return RunTestRole(role, argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--print-role-variable") == 0) {
        std::printf("role=none variable=%s\n",
                    std::getenv("TORUS_VIEWER_HELPER") == nullptr ? "gone" : "kept");
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
