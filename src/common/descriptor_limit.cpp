// The descriptor limit raised to the hard one (see descriptor_limit.h).
#include "common/descriptor_limit.h"

#include <sys/resource.h>

void RaiseDescriptorLimit()
{
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    // NOTE: an unlimited hard limit cannot be the soft one (the kernel caps descriptors at
    // fs.nr_open); the soft limit then stays as it is, which on any desktop is well above the
    // floor.
    setrlimit(RLIMIT_NOFILE, &limit);
}

long DescriptorLimit()
{
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
    return long(limit.rlim_cur);
}
