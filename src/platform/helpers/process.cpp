// Starting, finding and ending helper processes (see process.h).
#include "platform/helpers/process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

extern char** environ;

// The role and the parent's process id travel in this variable, as "ROLE:PID". Only StartHelper
// sets it, and always in that form.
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

// Whether the environment entry is the variable of that name.
static bool IsVariable(const char* entry, const char* name)
{
    size_t length = std::strlen(name);
    return std::strncmp(entry, name, length) == 0 && entry[length] == '=';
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

    // The helper's environment is the program's, with its role, and without LD_PRELOAD: what a
    // person preloads into a GL program (a GL call tracer, a frame-rate overlay, a remote-GL
    // wrapper) is meant for the program's GL, and a helper does no GL of its own. A tracer in a
    // helper would also write a trace of its own, under the name meant for the program's.
    std::string roleEntry =
        std::string(kRoleVariable) + "=" + role + ":" + std::to_string(int(getpid()));
    std::vector<char*> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!IsVariable(*e, kRoleVariable) && !IsVariable(*e, "LD_PRELOAD"))
            environment.push_back(*e);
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
#ifdef HAVE_SPAWN_CLOSEFROM
    // Whatever the program has open without close-on-exec stays the program's. Closed before the
    // helper's executable starts, so that nothing is closed that a library of the helper opened
    // for itself (a preloaded library's constructor runs before main).
    posix_spawn_file_actions_addclosefrom_np(&actions, kHelperOutput + 1);
#endif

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

void CloseDescriptorsFrom(int first)
{
#ifdef SYS_close_range
    if (syscall(SYS_close_range, unsigned(first), ~0U, 0U) == 0) return;
#endif
    if (DIR* listing = opendir("/proc/self/fd")) {
        std::vector<int> open;
        int own = dirfd(listing);
        for (dirent* entry; (entry = readdir(listing)) != nullptr;) {
            char* end = nullptr;
            long number = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0' && number >= first && number != own)
                open.push_back(int(number));
        }
        closedir(listing);
        for (int descriptor : open) close(descriptor);
        return;
    }
    rlimit limit;
    long last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                    ? long(limit.rlim_cur)
                    : 65536;
    for (long descriptor = first; descriptor < last; ++descriptor) close(int(descriptor));
}

// Whether the descriptor is a pipe open for reading (O_RDONLY) or writing (O_WRONLY).
static bool IsPipeEnd(int descriptor, int access)
{
    struct stat status;
    int flags = fcntl(descriptor, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) == access && fstat(descriptor, &status) == 0 &&
           S_ISFIFO(status.st_mode);
}

// Reads "ROLE:PID" as StartHelper writes it: a role of letters and hyphens, a process id of
// digits alone. False for anything else.
static bool ReadRoleVariable(const char* value, std::string* role, pid_t* parent)
{
    const char* colon = std::strchr(value, ':');
    if (colon == nullptr || colon == value) return false;
    for (const char* c = value; c != colon; ++c) {
        if (!((*c >= 'a' && *c <= 'z') || *c == '-')) return false;
    }
    const char* digits = colon + 1;
    if (*digits == '\0' || std::strlen(digits) > 9) return false;
    for (const char* c = digits; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
    }
    role->assign(value, colon);
    *parent = pid_t(std::atol(digits));
    return *parent > 0;
}

const char* HelperRole()
{
    static bool looked = false;
    static std::string role;
    if (looked) return role.empty() ? nullptr : role.c_str();
    looked = true;

    const char* value = std::getenv(kRoleVariable);
    pid_t parent = 0;
    bool isHelper = value != nullptr && ReadRoleVariable(value, &role, &parent);
    // Whatever this process starts in turn is not a helper.
    unsetenv(kRoleVariable);
    if (!isHelper) {
        // Not a value StartHelper writes: someone set the variable by hand, and this process
        // was asked to run as the program.
        role.clear();
        return nullptr;
    }
    if (HelperWillCheckParent != nullptr) HelperWillCheckParent(parent);
    // A helper whose program has gone (killed between the start and this line: the helper now
    // belongs to another parent) or whose pipes are not there has nobody to serve. It must not
    // carry on as the program either: that would be a second copy of it nobody started.
    bool canServe = getppid() == parent && IsPipeEnd(kHelperInput, O_RDONLY) &&
                    IsPipeEnd(kHelperOutput, O_WRONLY);
    if (!canServe) _exit(kHelperRefused);
    program = parent;
#ifndef HAVE_SPAWN_CLOSEFROM
    // The C library could not close them at the start: whatever the program had open that was
    // not marked close-on-exec stays the program's.
    CloseDescriptorsFrom(kHelperOutput + 1);
#endif
    return role.c_str();
}

bool EndWithProgram()
{
    if (program == 0 || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return false;
    // The program may have ended before the line above, when there was nobody to tie to yet.
    return getppid() == program;
}
