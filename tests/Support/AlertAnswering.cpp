/*
 * Answers the next alert by polling on the main queue. AnswerNextAlert sets a deadline ten seconds
 * ahead and schedules AnswerWhenShown. That function reschedules itself until an alert is shown or
 * the deadline passes, then inspects the last shown alert and clicks the chosen button.
 */
#include "AlertAnswering.h"

#include "Alert.h"
#include "MainQueue.h"
#include "MediaTime.h"
#include "UITestDriver.h"

#include <gtest/gtest.h>

namespace {

constexpr double kPatienceSeconds = 10;

void AnswerWhenShown(std::function<void(plat::Alert&)> inspect, size_t buttonIndex, double deadline)
{
    const auto alerts = plat::UITestDriver::ShownAlerts();
    if (alerts.empty()) {
        if (plat::CurrentMediaTime() > deadline) {
            ADD_FAILURE() << "no alert was shown";
            return;
        }
        // Posting again instead of looping lets the main queue run in between, so the code under
        // test gets to show its alert.
        plat::MainQueue::Async([inspect = std::move(inspect), buttonIndex, deadline]() mutable {
            AnswerWhenShown(std::move(inspect), buttonIndex, deadline);
        });
        return;
    }
    plat::Alert& alert = *alerts.back();
    if (inspect)
        inspect(alert);
    if (buttonIndex >= alert.Buttons().size()) {
        ADD_FAILURE() << "the alert has no button " << buttonIndex;
        // After the failure is recorded, button 0 is still clicked.
        buttonIndex = 0;
    }
    plat::UITestDriver::Click(*alert.Buttons()[buttonIndex]);
}

} // namespace

void AnswerNextAlert(std::function<void(plat::Alert&)> inspect, size_t buttonIndex)
{
    const double deadline = plat::CurrentMediaTime() + kPatienceSeconds;
    plat::MainQueue::Async([inspect = std::move(inspect), buttonIndex, deadline]() mutable {
        AnswerWhenShown(std::move(inspect), buttonIndex, deadline);
    });
}
