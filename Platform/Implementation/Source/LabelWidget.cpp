#include "LabelWidget.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLine>

#include <cmath>

namespace plat {
namespace {

// As the toolkit draws a plain-text label: a line feed breaks the line, a
// carriage return shows as a space.
QString WithLineSeparators(QString text)
{
    for (QChar& character : text) {
        if (character == QLatin1Char('\n'))
            character = QChar::LineSeparator;
        else if (character == QLatin1Char('\r'))
            character = QLatin1Char(' ');
    }
    return text;
}

} // namespace

LabelWidget::LabelWidget()
{
    // Texts come from outside (a token driver's request): never markup.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setContentsMargins(0, 0, 0, 0);
}

// The toolkit's own word wrapping leaves a word that is wider than the line
// running past its end; this one breaks it.
void LabelWidget::LayOutWrapped(QTextLayout& layout, int width) const
{
    layout.setText(WithLineSeparators(text()));
    layout.setFont(font());
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(font()).leading();
    qreal top = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, top));
        top += line.height() + leading;
    }
    layout.endLayout();
}

int LabelWidget::heightForWidth(int width) const
{
    if (!wordWrap())
        return QLabel::heightForWidth(width);
    QTextLayout layout;
    LayOutWrapped(layout, width);
    return static_cast<int>(std::ceil(layout.boundingRect().height()));
}

void LabelWidget::paintEvent(QPaintEvent* event)
{
    if (!wordWrap()) {
        QLabel::paintEvent(event);
        return;
    }
    QTextLayout layout;
    LayOutWrapped(layout, width());
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(0, 0));
}

} // namespace plat
