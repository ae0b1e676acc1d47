/*
 * open returns the lowest free descriptor, which is then the base both for closing and for the new
 * limit.
 */
#include "DescriptorLimit.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

void LeaveSpareDescriptors(int spare)
{
    const int lowestFree = open("/dev/null", O_RDONLY);
    closefrom(lowestFree);
    const rlimit limit {rlim_t(lowestFree + spare), rlim_t(lowestFree + spare)};
    setrlimit(RLIMIT_NOFILE, &limit);
}
