/*
 * Starts a thread that copies a function-static heap string every millisecond, so destroying that
 * static while the process ends happens during the thread's reads and prints the message.
 */
#include "StaticTouchingThread.h"

#include "Thread.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {

class TouchedText {
public:
    ~TouchedText() { std::fprintf(stderr, "%s\n", kStaticDestroyedUnderThreadMessage); }

    // Long enough to live on the heap.
    const std::string text = std::string(64, 'x');
};

TouchedText& Touched()
{
    static TouchedText touched;
    return touched;
}

} // namespace

void StartStaticTouchingThread()
{
    TouchedText& touched = Touched();
    static std::atomic<size_t> lengthSeen { 0 };
    // The thread object is never deleted, so it is never destroyed and is never joined at exit.
    static plat::Thread* thread = new plat::Thread([&touched] {
        for (;;) {
            const std::string copy = touched.text;
            // Storing the size gives the copy a use.
            lengthSeen.store(copy.size(), std::memory_order_relaxed);
            plat::Thread::SleepForTimeInterval(0.001);
        }
    });
    thread->Start();
}
