#include "ProcessExit.h"

#include <cstdio>

#include <unistd.h>

// Defined only where the program is built with LeakSanitizer (alone or
// inside AddressSanitizer); it keeps to the detect_leaks option.
extern "C" [[gnu::weak]] void __lsan_do_leak_check();

namespace plat {

void ProcessExit::WithStatus(int status)
{
    std::fflush(nullptr);
    // Its usual place is an atexit handler, which _exit skips. Every object
    // is still reachable from the statics, so what it finds is a real leak.
    if (__lsan_do_leak_check != nullptr)
        __lsan_do_leak_check();
    _exit(status);
}

} // namespace plat
