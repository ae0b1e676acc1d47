/*
 * Implements the spinning progress indicator as a View whose widget is a SpinnerWidget. The widget
 * paints twelve spokes and moves the darkest one on at each timer tick. ProgressIndicator holds
 * only the View: StartAnimation and IsAnimating reach the widget through the View's impl, and
 * SizeToFit gives it a fixed square.
 */
#include "ProgressIndicator.h"

#include "ViewImpl.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace plat {
namespace {

constexpr double kWheelSize = 32;
constexpr int kSpokes = 12;
constexpr int kTurnMilliseconds = 1000;

/// Draws the wheel with one spoke darkest and the others fading behind it;
/// each tick moves the darkest spoke on by one.
class SpinnerWidget : public QWidget {
public:
    SpinnerWidget()
    {
        // 1000 / 12 is 83 ms by integer division, so a full turn of twelve ticks takes 996 ms.
        timer_.setInterval(kTurnMilliseconds / kSpokes);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            leadingSpoke_ = (leadingSpoke_ + 1) % kSpokes;
            update();
        });
    }

    void StartAnimation()
    {
        animating_ = true;
        // Started while hidden, it only records the request, and showEvent starts the timer once
        // the wheel appears.
        if (isVisible())
            timer_.start();
    }
    bool IsAnimating() const { return animating_; }

protected:
    // The timer runs only while the wheel can be seen: a hidden spinner costs
    // no wake-ups, yet keeps animating.
    void showEvent(QShowEvent*) override
    {
        if (animating_)
            timer_.start();
    }
    void hideEvent(QHideEvent*) override { timer_.stop(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The smaller side sets the radius, so the wheel stays round inside a frame that is not
        // square.
        const double radius = std::min(width(), height()) / 2.0;
        painter.translate(width() / 2.0, height() / 2.0);
        QColor color = palette().color(QPalette::WindowText);
        for (int spoke = 0; spoke < kSpokes; ++spoke) {
            // How many ticks this spoke trails the leading one; adding kSpokes keeps the value
            // non-negative before the %. For example, leading 2 and spoke 5 give (2-5+12)%12 = 9.
            const int behind = (leadingSpoke_ - spoke + kSpokes) % kSpokes;
            // Alpha falls by 0.75/12 for each step behind: the leading spoke is opaque, and the
            // one 11 behind gets 1 - 0.6875 = 0.3125.
            color.setAlphaF(1.0f - 0.75f * static_cast<float>(behind) / kSpokes);
            painter.setPen(QPen(color, radius * 0.16, Qt::SolidLine, Qt::RoundCap));
            painter.save();
            painter.rotate(360.0 * spoke / kSpokes);
            // Each spoke runs from half of the radius to 0.88 of it, leaving the centre empty.
            painter.drawLine(QPointF(0, -radius * 0.5), QPointF(0, -radius * 0.88));
            painter.restore();
        }
    }

private:
    QTimer timer_;
    int leadingSpoke_ = 0;
    bool animating_ = false;
};

SpinnerWidget* SpinnerOf(const View& view)
{
    // Only called with a ProgressIndicator, whose widget is the SpinnerWidget made in its
    // constructor, which makes the static_cast hold.
    return static_cast<SpinnerWidget*>(view.GetImpl().Widget());
}

} // namespace

std::shared_ptr<ProgressIndicator> ProgressIndicator::SpinningIndicator()
{
    return std::shared_ptr<ProgressIndicator>(new ProgressIndicator);
}

ProgressIndicator::ProgressIndicator() : View(std::make_unique<Impl>(new SpinnerWidget), Rect{})
{
}

void ProgressIndicator::SizeToFit()
{
    SetFrameSize({kWheelSize, kWheelSize});
}

void ProgressIndicator::StartAnimation()
{
    if (SpinnerWidget* spinner = SpinnerOf(*this))
        spinner->StartAnimation();
}

bool ProgressIndicator::IsAnimating() const
{
    SpinnerWidget* spinner = SpinnerOf(*this);
    return spinner && spinner->IsAnimating();
}

} // namespace plat
