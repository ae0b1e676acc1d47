/*
 * Forks and runs the body in the child, while the parent waits, calling waitpid again each time it
 * fails.
 */
#include "ForkedChild.h"

#include <sys/wait.h>
#include <unistd.h>

int RunInForkedChild(const std::function<int()>& body)
{
    pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0)
        _exit(body());
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
