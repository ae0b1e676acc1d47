#pragma once

#include <QLabel>
#include <QTextLayout>

namespace plat {

/// The toolkit's side of a label: plain text, never markup, from the top of
/// its area, without margins. When it wraps, lines break at word boundaries,
/// and inside a word only where the word alone is wider than the line, so
/// that every character is shown; its height for a width counts those lines.
class LabelWidget : public QLabel {
public:
    LabelWidget();

    /// The text as it is laid out: each line break of the text (LF, CR,
    /// CR LF, U+2028, U+2029, U+0085) one U+2028.
    QString LaidOutText() const;

    /// Lays the text out in wrapped lines of `width`, one below the other
    /// from the top, as the label draws them.
    void LayOutWrapped(QTextLayout& layout, int width) const;

    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace plat
