#pragma once

#include <memory>

#include "View.h"

namespace plat {

/// Shows part of a document view and scrolls the rest into sight. A scroller
/// appears along an edge only where the document is larger than the area it
/// is shown in; the document's upper-left corner is shown first. An element
/// of the document that gets the keyboard focus is scrolled into sight (its
/// middle, where it is larger than the area). The area itself never takes
/// the focus.
class ScrollView : public View {
public:
    static std::shared_ptr<ScrollView> WithFrame(const Rect& frame);

    /// Makes `document` the view that scrolls, in place of any earlier one.
    void SetDocumentView(std::shared_ptr<View> document);
    std::shared_ptr<View> DocumentView() const;
    /// The part of the document in sight, in the document's own coordinates.
    Rect DocumentVisibleRect() const;

    /// The room a scroller takes from the area beside it, in points.
    static double ScrollerWidth();

protected:
    double SubviewAreaHeight() const override;
    void SubviewFrameDidChange(const View& subview) override;

private:
    explicit ScrollView(const Rect& frame);
    void FitDocumentArea();
};

} // namespace plat
