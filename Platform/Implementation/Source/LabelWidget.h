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

    /// Lays the text out in wrapped lines of `width`, one below the other
    /// from the top, as the label draws them.
    void LayOutWrapped(QTextLayout& layout, int width) const;

    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace plat
