#include "UITestDriver.h"

#include "MediaTime.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace plat {

bool UITestDriver::RunUntil(const std::function<bool()>& condition, double timeoutSeconds)
{
    const double deadline = CurrentMediaTime() + timeoutSeconds;
    while (!condition()) {
        if (CurrentMediaTime() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

void UITestDriver::ProcessEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace plat
