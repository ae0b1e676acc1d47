#include "MainQueue.h"

#include "MainQueuePrivate.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <deque>
#include <mutex>

namespace plat {
namespace {

// The ordering between threads lives here, under our own mutex: the toolkit
// is only told "take the next item", never handed the work itself.
struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> work;
    bool attached = false;
};

Queue& TheQueue()
{
    // Never destroyed: worker threads may still queue work while the process ends.
    static Queue* queue = new Queue;
    return *queue;
}

void RunNext()
{
    Queue& queue = TheQueue();
    std::function<void()> work;
    {
        std::lock_guard lock(queue.mutex);
        if (queue.work.empty())
            return;
        work = std::move(queue.work.front());
        queue.work.pop_front();
    }
    work();
}

// Called with the queue's mutex held, so the application cannot go meanwhile.
void AskToolkitToRunNext()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), &RunNext, Qt::QueuedConnection);
}

} // namespace

void MainQueue::Async(std::function<void()> work)
{
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    queue.work.push_back(std::move(work));
    if (queue.attached)
        AskToolkitToRunNext();
}

void MainQueuePrivate::AttachToApplication()
{
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    queue.attached = true;
    for (size_t i = 0; i < queue.work.size(); ++i)
        AskToolkitToRunNext();
}

void MainQueuePrivate::DetachFromApplication()
{
    Queue& queue = TheQueue();
    std::deque<std::function<void()>> discarded;
    {
        std::lock_guard lock(queue.mutex);
        queue.attached = false;
        discarded.swap(queue.work);
    }
}

} // namespace plat
