// Standard descriptors opened on /dev/null where closed (see standard_descriptors.h).
#include "common/standard_descriptors.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The descriptors found closed, one bit each.
int closedAtStart = 0;

}  // namespace

void OpenClosedStandardDescriptors()
{
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        closedAtStart |= 1 << descriptor;
        // The lowest free number is this one: the ones below it are open by now.
        int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != descriptor) {
            dup2(opened, descriptor);
            close(opened);
        }
    }
}

bool StandardDescriptorWasClosed(int descriptor)
{
    return descriptor >= 0 && descriptor <= 2 && (closedAtStart & (1 << descriptor)) != 0;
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
