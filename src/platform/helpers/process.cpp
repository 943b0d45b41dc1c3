// Starting, finding and ending helper processes (see process.h).
#include "platform/helpers/process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <unistd.h>

extern char** environ;

// The role and the parent's process id travel in this variable, as "ROLE:PID". Only StartHelper
// sets it; a process that finds it but was not started that way runs as the program.
static const char kRoleVariable[] = "TORUS_VIEWER_HELPER";
// The lowest descriptor that pipe ends are moved to before the spawn, so that none of them is
// already one of the numbers the helper gets them under.
constexpr int kFirstFreeDescriptor = 10;
// In a helper: the program that started it.
static pid_t program = 0;

static void CloseIfOpen(int* descriptor)
{
    if (*descriptor >= 0) close(*descriptor);
    *descriptor = -1;
}

// A close-on-exec pipe whose ends lie at kFirstFreeDescriptor or above.
static bool MakePipe(int ends[2])
{
    int made[2];
    if (pipe2(made, O_CLOEXEC) != 0) return false;
    for (int i = 0; i < 2; ++i) {
        ends[i] = fcntl(made[i], F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
        close(made[i]);
    }
    if (ends[0] >= 0 && ends[1] >= 0) return true;
    CloseIfOpen(&ends[0]);
    CloseIfOpen(&ends[1]);
    return false;
}

bool StartHelper(const char* role, const char* const* arguments, HelperProcess* helper)
{
    helper->pid = -1;
    helper->toHelper = -1;
    helper->fromHelper = -1;

    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if (!MakePipe(input) || !MakePipe(output)) {
        CloseIfOpen(&input[0]);
        CloseIfOpen(&input[1]);
        return false;
    }

    std::vector<char*> argv;
    static char programName[] = "torus-viewer";
    argv.push_back(programName);
    for (const char* const* a = arguments; a != nullptr && *a != nullptr; ++a)
        argv.push_back(const_cast<char*>(*a));
    argv.push_back(nullptr);

    std::string roleEntry =
        std::string(kRoleVariable) + "=" + role + ":" + std::to_string(int(getpid()));
    std::vector<char*> environment;
    size_t nameLength = sizeof kRoleVariable - 1;
    for (char** e = environ; *e != nullptr; ++e) {
        bool isRoleVariable =
            std::strncmp(*e, kRoleVariable, nameLength) == 0 && (*e)[nameLength] == '=';
        if (!isRoleVariable) environment.push_back(*e);
    }
    environment.push_back(const_cast<char*>(roleEntry.c_str()));
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_adddup2(&actions, input[0], kHelperInput);
    posix_spawn_file_actions_adddup2(&actions, output[1], kHelperOutput);

    // Every signal with its default action and none blocked: what the program ignores or
    // handles is no business of the helper's.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    int error =
        posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(input[0]);
    close(output[1]);
    if (error != 0) {
        close(input[1]);
        close(output[0]);
        return false;
    }
    helper->pid = pid;
    helper->toHelper = input[1];
    helper->fromHelper = output[0];
    return true;
}

// Closes every descriptor past the helper's pipes: whatever the program had open that was not
// marked close-on-exec stays the program's.
static void CloseInheritedDescriptors()
{
    close_range(kHelperOutput + 1, ~0U, 0);
}

const char* HelperRole()
{
    static bool looked = false;
    static char role[64];
    if (looked) return role[0] != '\0' ? role : nullptr;
    looked = true;

    const char* value = std::getenv(kRoleVariable);
    if (value == nullptr) return nullptr;
    const char* colon = std::strrchr(value, ':');
    char* end = nullptr;
    long parent = colon != nullptr ? std::strtol(colon + 1, &end, 10) : 0;
    size_t roleLength = colon != nullptr ? size_t(colon - value) : 0;
    bool startedByParent = colon != nullptr && end != colon + 1 && *end == '\0' &&
                           parent == long(getppid()) && roleLength > 0 &&
                           roleLength < sizeof role && fcntl(kHelperInput, F_GETFD) >= 0 &&
                           fcntl(kHelperOutput, F_GETFD) >= 0;
    if (startedByParent) {
        std::memcpy(role, value, roleLength);
        role[roleLength] = '\0';
        program = pid_t(parent);
        CloseInheritedDescriptors();
    }
    // Whatever this process starts in turn is not a helper.
    unsetenv(kRoleVariable);
    return startedByParent ? role : nullptr;
}

bool EndWithProgram()
{
    if (program == 0 || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return false;
    // The program may have ended before the line above, when there was nobody to tie to yet.
    return getppid() == program;
}
