// Starting child processes (see process.h).
#include "platform/helpers/process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace {

// The lowest number the pipe's ends may have: above the standard descriptors, so that the child's
// standard streams, set up in the spawn, never overwrite the end they are made from. (Where the
// viewer's own standard descriptors are open, as main sees to, the pipe lies there anyway.)
constexpr int kFirstFreeDescriptor = 3;

// Whether the environment entry is the variable of that name.
bool IsVariable(const char* entry, const char* name)
{
    size_t length = std::strlen(name);
    return std::strncmp(entry, name, length) == 0 && entry[length] == '=';
}

// A close-on-exec pipe whose ends lie at kFirstFreeDescriptor or above. It needs no more
// descriptors than the two ends, so it can be made under any limit the viewer runs with.
bool MakePipe(int ends[2])
{
    int made[2];
    if (pipe2(made, O_CLOEXEC) != 0) return false;
    for (int i = 0; i < 2; ++i) {
        ends[i] = made[i];
        if (made[i] >= kFirstFreeDescriptor) continue;
        ends[i] = fcntl(made[i], F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
        close(made[i]);
    }
    if (ends[0] >= 0 && ends[1] >= 0) return true;
    for (int i = 0; i < 2; ++i) {
        if (ends[i] >= 0) close(ends[i]);
    }
    return false;
}

}  // namespace

int StartHelper(const char* path, const char* const* argv, HelperProcess* helper)
{
    helper->pid = -1;
    helper->fromHelper = -1;
    int output[2];
    if (!MakePipe(output)) return errno != 0 ? errno : EMFILE;

    std::vector<char*> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!IsVariable(*e, "LD_PRELOAD")) environment.push_back(*e);
    }
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Whatever the viewer has open without close-on-exec stays the viewer's. Closed before the
    // child's executable starts, so that nothing is closed that a library of the child opened
    // for itself.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    int error = posix_spawn(&pid, path, &actions, &attributes, const_cast<char* const*>(argv),
                            environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(output[1]);
    if (error != 0) {
        close(output[0]);
        return error;
    }
    helper->pid = pid;
    helper->fromHelper = output[0];
    return 0;
}

std::string OwnExecutableFolder()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    std::string folder(path, size_t(length));
    size_t slash = folder.rfind('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}
