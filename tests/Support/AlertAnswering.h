#pragma once

#include <cstddef>
#include <functional>

namespace plat {
class Alert;
}

/// For code that shows an alert and waits in its modal loop: once the alert's
/// sheet is shown, `inspect` looks at it (and at the windows around it), then
/// the button at `buttonIndex` (in the order added) is clicked. Runs from the
/// main queue, so it must be set up before the alert is shown.
void AnswerNextAlert(std::function<void(plat::Alert&)> inspect, size_t buttonIndex = 0);
