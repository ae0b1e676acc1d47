/*
 * Puts a Label view on a LabelWidget: each setter stores its value on the view and, when the
 * widget is present, passes it on. FittingSize chooses a size from, in order, a test override for
 * the exact text, a wrapped layout within the preferred maximum width, or the widget's size hint.
 * LabelWithString sizes a new label to fit at once.
 */
#include "Label.h"

#include "FittingSizeOverrides.h"
#include "LabelWidget.h"
#include "ToolkitConversions.h"
#include "ViewImpl.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace plat {
namespace {

LabelWidget* WidgetOf(const View& view)
{
    // The cast relies on each Label's Impl holding the LabelWidget made in the constructor.
    return static_cast<LabelWidget*>(view.GetImpl().Widget());
}

LabelWidget* MakeLabelWidget(const std::string& text)
{
    auto* label = new LabelWidget;
    label->setText(ToQString(text));
    return label;
}

// The width of the widest of the text's own lines.
double NaturalWidth(const LabelWidget& label)
{
    QFontMetricsF metrics(label.font());
    double widest = 0;
    // Split at U+2028 because LaidOutText turns every line break into one.
    for (const QString& line : label.LaidOutText().split(QChar::LineSeparator))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Rounded up: a widest line of 120.3 gives 121.
    return std::ceil(widest);
}

} // namespace

std::shared_ptr<Label> Label::LabelWithString(const std::string& text)
{
    std::shared_ptr<Label> label(new Label(text));
    label->SizeToFit();
    return label;
}

Label::Label(const std::string& text) : View(std::make_unique<Impl>(MakeLabelWidget(text)), Rect{})
{
    // The widget gets the initial font value, so measuring and drawing use it before any SetFont.
    WidgetOf(*this)->setFont(ToQFont(font_));
}

std::string Label::StringValue() const
{
    LabelWidget* label = WidgetOf(*this);
    return label ? ToStdString(label->text()) : std::string();
}

void Label::SetStringValue(const std::string& text)
{
    if (LabelWidget* label = WidgetOf(*this))
        label->setText(ToQString(text));
}

void Label::SetAlignment(TextAlignment alignment)
{
    alignment_ = alignment;
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (alignment == TextAlignment::Center)
        horizontal = Qt::AlignHCenter;
    else if (alignment == TextAlignment::Right)
        horizontal = Qt::AlignRight;
    if (LabelWidget* label = WidgetOf(*this))
        label->setAlignment(horizontal | Qt::AlignTop);
}

void Label::SetFont(const Font& font)
{
    font_ = font;
    if (LabelWidget* label = WidgetOf(*this))
        label->setFont(ToQFont(font));
}

void Label::SetLineBreakMode(LineBreakMode mode)
{
    lineBreakMode_ = mode;
    if (LabelWidget* label = WidgetOf(*this))
        label->setWordWrap(mode != LineBreakMode::ByClipping);
}

void Label::SetPreferredMaxLayoutWidth(double width)
{
    // Only FittingSize reads this; the frame is not resized here.
    preferredMaxLayoutWidth_ = width;
}

Size Label::FittingSize() const
{
    LabelWidget* label = WidgetOf(*this);
    if (label == nullptr)
        return {};
    if (auto size = FittingSizeOverrides::For(ToStdString(label->text())))
        return *size;
    // With a preferred width of 200.4 the wrap width is 201; a text whose widest line is 150 gets
    // width 150, a longer one 200.4, and the height of its lines wrapped at 201.
    if (label->wordWrap() && preferredMaxLayoutWidth_ > 0) {
        const int wrapWidth = static_cast<int>(std::ceil(preferredMaxLayoutWidth_));
        return {std::min(NaturalWidth(*label), preferredMaxLayoutWidth_),
                static_cast<double>(label->heightForWidth(wrapWidth))};
    }
    // Without wrapping or a positive preferred width, the widget's own size hint is used.
    return ToSize(label->sizeHint());
}

void Label::SizeToFit()
{
    SetFrameSize(FittingSize());
}

} // namespace plat
