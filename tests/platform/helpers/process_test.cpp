// Helper processes: this test program starts itself again in roles of its own and checks what
// each helper gets (pipes, standard streams, descriptors, signals) and how it ends.
#include <dirent.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/helpers/channel.h"
#include "platform/helpers/roles.h"

extern char** environ;

// Set in the environment of helpers that must wait, before they check their parent, until that
// parent has gone (see HelperWillCheckParent below).
constexpr char kHoldUntilOrphaned[] = "TEST_HOLD_HELPER_UNTIL_ORPHANED";

// Holds a helper in the moment between its start and its look at its parent, when the test asks
// for it, until the parent that started it has ended (at most 10 s): the window in which a
// program killed right after starting a helper leaves it behind.
extern "C" void HelperWillCheckParent(pid_t parent)
{
    if (std::getenv(kHoldUntilOrphaned) == nullptr) return;
    for (int i = 0; i < 1000 && getppid() == parent; ++i) usleep(10 * 1000);
}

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

// The open descriptors of this process, in order, each followed by a comma.
std::string OpenDescriptors()
{
    std::vector<int> numbers;
    DIR* folder = opendir("/proc/self/fd");
    int listing = dirfd(folder);
    for (dirent* entry; (entry = readdir(folder)) != nullptr;) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == listing) continue;
        numbers.push_back(std::atoi(entry->d_name));
    }
    closedir(folder);
    std::sort(numbers.begin(), numbers.end());
    std::string text;
    for (int number : numbers) text += std::to_string(number) + ",";
    return text;
}

// What the helper finds itself with: its standard streams, its open descriptors, the action of
// a signal the program ignores, and whether the role variable is still in its environment.
std::string DescribeSelf()
{
    std::string text = "stdin=" + LinkTarget("/proc/self/fd/0") +
                       " stdout=" + LinkTarget("/proc/self/fd/1") +
                       " stderr=" + LinkTarget("/proc/self/fd/2") + " fds=" + OpenDescriptors();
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
    if (std::strcmp(role, "mark") == 0) {
        // Leaves a mark that the role ran: argv[2] is the folder.
        if (argc != 3) return 1;
        std::string path = std::string(argv[2]) + "/role";
        int mark = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (mark >= 0) close(mark);
        return 0;
    }
    if (std::strcmp(role, "orphaning-starter") == 0) {
        // Starts a "mark" helper that waits before it checks its parent, tells the test its
        // process id, and ends at once, as a program killed right after the start.
        setenv(kHoldUntilOrphaned, "1", 1);
        const char* arguments[] = {"--mark-as-program", argv[1], nullptr};
        HelperProcess held;
        if (argc != 2 || !StartHelper("mark", arguments, &held)) return 1;
        std::string id = std::to_string(held.pid);
        (void)!write(kHelperOutput, id.data(), id.size());
        _exit(0);
    }
    if (std::strcmp(role, "starter-without-close-range") == 0) {
        // close_range refused with the errno in argv[1], as an older kernel (ENOSYS) or a
        // system call filter does, and a descriptor left open without close-on-exec: then one
        // "describe" helper, whose description this passes on after the errno it saw, and what
        // CloseDescriptorsFrom leaves open here.
        if (argc != 2) return 1;
        int refusal = std::atoi(argv[1]);
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_close_range, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(refusal) & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program = {sizeof filter / sizeof filter[0], filter};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            return 1;
        int seen = syscall(SYS_close_range, 1000U, 1000U, 0U) == 0 ? 0 : errno;
        if (dup2(open("/dev/null", O_RDONLY), 20) != 20) return 1;
        HelperProcess helper;
        if (!StartHelper("describe", nullptr, &helper)) return 1;
        std::string text = "refused=" + std::to_string(seen) + " " + ReadAll(helper.fromHelper);
        EndHelper(&helper, kNoDeadline);
        CloseDescriptorsFrom(kHelperOutput + 1);
        text += " own=" + OpenDescriptors();
        (void)!write(kHelperOutput, text.data(), text.size());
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

// A fresh folder for a run's marks, and what it holds afterwards: "program", "role" or "".
struct Marks {
    std::string folder;
    Marks()
    {
        char name[] = "/tmp/helper-marks-XXXXXX";
        folder = mkdtemp(name) != nullptr ? name : "";
    }
    ~Marks()
    {
        unlink((folder + "/program").c_str());
        unlink((folder + "/role").c_str());
        rmdir(folder.c_str());
    }
    std::string Left() const
    {
        std::string left;
        for (const char* mark : {"program", "role"}) {
            if (access((folder + "/" + mark).c_str(), F_OK) == 0) left += mark;
        }
        return left;
    }
};

// What the descriptors 3 and 4 are in a process started with a role variable.
enum Descriptors { PIPES, NO_DESCRIPTORS, FILES, PIPES_SWAPPED };

// Starts this test program with the role variable set to value, and the arguments that make it,
// as the program, leave a "program" mark (and as the "mark" role, a "role" mark). Its exit
// status (-1 when it did not end normally within 10 s) and the marks it left.
std::pair<int, std::string> RunWithRoleVariable(const std::string& value, Descriptors descriptors)
{
    Marks marks;
    int input[2], output[2];
    if (pipe(input) != 0 || pipe(output) != 0) return {-1, "no pipes"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    switch (descriptors) {
    case PIPES:
        posix_spawn_file_actions_adddup2(&actions, input[0], kHelperInput);
        posix_spawn_file_actions_adddup2(&actions, output[1], kHelperOutput);
        break;
    case PIPES_SWAPPED:
        posix_spawn_file_actions_adddup2(&actions, output[1], kHelperInput);
        posix_spawn_file_actions_adddup2(&actions, input[0], kHelperOutput);
        break;
    case FILES:
        posix_spawn_file_actions_addopen(&actions, kHelperInput, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, kHelperOutput, "/dev/null", O_WRONLY, 0);
        break;
    case NO_DESCRIPTORS:
        posix_spawn_file_actions_addclose(&actions, kHelperInput);
        posix_spawn_file_actions_addclose(&actions, kHelperOutput);
        break;
    }
    for (int end : {input[0], input[1], output[0], output[1]}) fcntl(end, F_SETFD, FD_CLOEXEC);
    std::string entry = "TORUS_VIEWER_HELPER=" + value;
    std::vector<char*> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "TORUS_VIEWER_HELPER=", 20) != 0) environment.push_back(*e);
    }
    environment.push_back(const_cast<char*>(entry.c_str()));
    environment.push_back(nullptr);
    char mark[] = "--mark-as-program";
    char self[] = "/proc/self/exe";
    char* argv[] = {self, mark, const_cast<char*>(marks.folder.c_str()), nullptr};
    pid_t pid = -1;
    int error = posix_spawn(&pid, self, &actions, nullptr, argv, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    for (int end : {input[0], output[1], input[1], output[0]}) close(end);
    if (error != 0) return {-1, "not started"};
    int status = 0;
    pid_t waited = 0;
    for (int i = 0; i < 1000 && (waited = waitpid(pid, &status, WNOHANG)) == 0; ++i)
        usleep(10 * 1000);
    if (waited != pid) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return {-1, marks.Left()};
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, marks.Left()};
}

TEST(HelperProcess, RoleVariableDecidesBetweenHelperRefusalAndProgram)
{
    // A value StartHelper writes names the role and this process's parent. One that it cannot
    // honour ends the process at once, before the program or the role runs; one that StartHelper
    // never writes is someone else's setting and the process runs as the program. The process
    // started with the right parent and pipes runs the role: the premise of the refusals.
    std::string self = std::to_string(getpid());
    struct Row {
        std::string value;
        Descriptors descriptors;
        int status;
        const char* marks;
    };
    const Row rows[] = {
        {"mark:" + self, PIPES, 0, "role"},
        {"mark:1", PIPES, kHelperRefused, ""},
        {"mark:" + std::to_string(getpid() + 1), PIPES, kHelperRefused, ""},
        {"mark:" + self, NO_DESCRIPTORS, kHelperRefused, ""},
        {"mark:" + self, FILES, kHelperRefused, ""},
        {"mark:" + self, PIPES_SWAPPED, kHelperRefused, ""},
        // Malformed: no parent, no role, not a number, a role StartHelper never names.
        {"mark", PIPES, 0, "program"},
        {"mark:", PIPES, 0, "program"},
        {":" + self, PIPES, 0, "program"},
        {"mark:" + self + "x", PIPES, 0, "program"},
        {"Mark:" + self, PIPES, 0, "program"},
    };
    for (const Row& row : rows) {
        auto [status, marks] = RunWithRoleVariable(row.value, row.descriptors);
        EXPECT_EQ(status, row.status) << row.value << " descriptors " << row.descriptors;
        EXPECT_EQ(marks, row.marks) << row.value << " descriptors " << row.descriptors;
    }
}

TEST(HelperProcess, UnknownRoleIsRefused)
{
    // The program's own roles: one this build does not have ends with the refusal.
    char* argv[] = {nullptr};
    EXPECT_EQ(RunHelperRole("no-such-role", 1, argv), kHelperRefused);
}

TEST(HelperProcess, HelperWhoseProgramWasKilledAtItsStartNeitherServesNorBecomesTheProgram)
{
    // The helper is held between its start and its look at its parent until its program has
    // ended: every try hits the moment that a kill right after the start only sometimes hits.
    // Orphans come to this test process, which can then see how they ended.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0);
    for (int attempt = 0; attempt < 3; ++attempt) {
        Marks marks;
        HelperProcess starter;
        const char* arguments[] = {marks.folder.c_str(), nullptr};
        ASSERT_TRUE(StartHelper("orphaning-starter", arguments, &starter));
        std::string id = ReadAll(starter.fromHelper);
        EXPECT_EQ(EndHelper(&starter, kNoDeadline), 0);
        pid_t held = pid_t(std::atoi(id.c_str()));
        ASSERT_GT(held, 0) << id;
        int status = 0;
        pid_t waited = 0;
        for (int i = 0; i < 1500 && (waited = waitpid(held, &status, WNOHANG)) == 0; ++i)
            usleep(10 * 1000);
        if (waited != held) {
            kill(held, SIGKILL);
            waitpid(held, &status, 0);
            ADD_FAILURE() << "the orphaned helper still ran after 15 s";
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kHelperRefused)
                << "status " << status;
        }
        EXPECT_EQ(marks.Left(), "") << "it ran as the program or as its role";
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
}

TEST(HelperProcess, HoldsNoDescriptorOfTheProgramWhereCloseRangeIsRefused)
{
    // A kernel before 5.9 answers close_range with ENOSYS; filters answer EINVAL or EPERM.
    for (int refusal : {ENOSYS, EINVAL, EPERM}) {
        HelperProcess starter;
        std::string number = std::to_string(refusal);
        const char* arguments[] = {number.c_str(), nullptr};
        ASSERT_TRUE(StartHelper("starter-without-close-range", arguments, &starter));
        std::string description = ReadAll(starter.fromHelper);
        EXPECT_EQ(EndHelper(&starter, kNoDeadline), 0) << refusal;
        EXPECT_EQ(description, "refused=" + number +
                                   " stdin=/dev/null stdout=/dev/null stderr=/dev/null "
                                   "fds=0,1,2,3,4, sigint=default variable=gone own=0,1,2,3,4,");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (const char* role = HelperRole()) return RunTestRole(role, argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--mark-as-program") == 0) {
        // Run as the program: the mark says so, and whether the role variable was dropped.
        std::string path = std::string(argv[2]) + "/program";
        if (std::getenv("TORUS_VIEWER_HELPER") != nullptr) return 3;
        int mark = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (mark >= 0) close(mark);
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
