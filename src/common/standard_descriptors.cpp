// Standard descriptors opened on /dev/null where closed (see standard_descriptors.h).
#include "common/standard_descriptors.h"

#include <cerrno>

#include <fcntl.h>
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
