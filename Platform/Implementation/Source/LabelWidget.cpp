#include "LabelWidget.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLine>

#include <cmath>

namespace plat {
namespace {

bool IsLineBreak(QChar character)
{
    return character == u'\n' || character == u'\r' || character == QChar::LineSeparator ||
           character == QChar::ParagraphSeparator || character == QChar(0x85);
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

// The toolkit's text layout breaks a line at U+2028 only: every other line
// break of the text becomes one, a CR LF pair a single one.
QString LabelWidget::LaidOutText() const
{
    const QString given = text();
    QString laidOut;
    laidOut.reserve(given.size());
    for (qsizetype i = 0; i < given.size(); ++i) {
        const bool carriageReturnBeforeLineFeed = given[i] == u'\r' && i + 1 < given.size() && given[i + 1] == u'\n';
        if (carriageReturnBeforeLineFeed)
            continue;
        laidOut += IsLineBreak(given[i]) ? QChar(QChar::LineSeparator) : given[i];
    }
    return laidOut;
}

// The toolkit's own word wrapping leaves a word that is wider than the line
// running past its end; this one breaks it.
void LabelWidget::LayOutWrapped(QTextLayout& layout, int width) const
{
    layout.setText(LaidOutText());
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
