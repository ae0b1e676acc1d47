#pragma once

#include "Application.h"
#include "MainQueue.h"

#include <memory>

namespace plat {

/// Toolkit objects may only die on the main thread, but the system drops its
/// last references where it likes (a request's worker drops its dialog on its
/// own thread). Off the main thread the object is handed to the main queue,
/// which holds the only reference from then on; once the application is gone
/// the queue keeps it until the process ends.
template <typename T>
void DestroyOnMainThread(std::unique_ptr<T> object)
{
    if (!object || Application::IsMainThread())
        return;
    MainQueue::Async([holder = std::shared_ptr<T>(std::move(object))] {});
}

} // namespace plat
