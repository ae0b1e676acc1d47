#pragma once

#include <memory>

#include "View.h"

namespace plat {

/// The spinning progress indicator: a wheel of spokes that turns while it
/// animates, for work of unknown length.
class ProgressIndicator : public View {
public:
    /// Not animating, with an empty frame until SizeToFit.
    static std::shared_ptr<ProgressIndicator> SpinningIndicator();

    /// Gives the frame the wheel's size, 32 x 32 points.
    void SizeToFit();

    /// Turns the wheel from now on. Hiding the indicator does not stop the
    /// animation; the wheel simply is not drawn meanwhile.
    void StartAnimation();
    bool IsAnimating() const;

private:
    ProgressIndicator();
};

} // namespace plat
