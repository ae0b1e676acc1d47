#include "ScrollView.h"

#include "ToolkitConversions.h"
#include "ViewImpl.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace plat {
namespace {

/// Scrolls as much of `widget` into sight as the area can show: all of it,
/// or its middle where it is larger.
void ScrollIntoSight(QScrollArea& area, const QWidget& widget)
{
    // The middle, shown with half the size (rounded up) around it, is the whole widget.
    const QSize half((widget.width() + 1) / 2, (widget.height() + 1) / 2);
    const QPoint middle = widget.mapTo(area.widget(), QPoint(half.width(), half.height()));
    const QSize shown = area.viewport()->size();
    area.ensureVisible(middle.x(), middle.y(), std::min(half.width(), shown.width() / 2),
                       std::min(half.height(), shown.height() / 2));
}

/// A frameless scrolling area around a widget as large as the document, in
/// which the document's widget is placed.
struct ScrollViewImpl : View::Impl {
    ScrollViewImpl() : View::Impl(new QScrollArea), documentArea(new QWidget)
    {
        Area()->setFrameShape(QFrame::NoFrame);
        // Tab goes from element to element, never to the area itself.
        Area()->setFocusPolicy(Qt::NoFocus);
        Area()->setWidget(documentArea);
        // Whatever takes the keyboard within the document is brought into sight.
        QObject::connect(qApp, &QApplication::focusChanged, Area(), [area = Area()](QWidget*, QWidget* focused) {
            if (focused != nullptr && area->widget()->isAncestorOf(focused))
                ScrollIntoSight(*area, *focused);
        });
    }
    QScrollArea* Area() const { return static_cast<QScrollArea*>(Widget()); }
    QWidget* SubviewParent() const override { return documentArea; }

    QWidget* documentArea; // owned by the scrolling area
};

ScrollViewImpl& ImplOf(const ScrollView& view)
{
    return static_cast<ScrollViewImpl&>(view.GetImpl());
}

} // namespace

std::shared_ptr<ScrollView> ScrollView::WithFrame(const Rect& frame)
{
    return std::shared_ptr<ScrollView>(new ScrollView(frame));
}

ScrollView::ScrollView(const Rect& frame) : View(std::make_unique<ScrollViewImpl>(), frame) {}

void ScrollView::SetDocumentView(std::shared_ptr<View> document)
{
    while (!Subviews().empty())
        Subviews().back()->RemoveFromSuperview();
    if (document)
        AddSubview(std::move(document));
    FitDocumentArea();
}

std::shared_ptr<View> ScrollView::DocumentView() const
{
    return Subviews().empty() ? nullptr : Subviews().front();
}

Rect ScrollView::DocumentVisibleRect() const
{
    const std::shared_ptr<View> document = DocumentView();
    if (!document)
        return {};
    const QScrollArea* area = ImplOf(*this).Area();
    const Size size = document->Frame().size;
    const double left = area->horizontalScrollBar()->value();
    const double top = size.height - area->verticalScrollBar()->value();
    const double right = std::min(size.width, left + area->viewport()->width());
    const double bottom = std::max(0.0, top - area->viewport()->height());
    return {{left, bottom}, {right - left, top - bottom}};
}

double ScrollView::ScrollerWidth()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// The document is placed within an area that reaches from the origin to its
// far corner, so that its top edge is the area's.
double ScrollView::SubviewAreaHeight() const
{
    const std::shared_ptr<View> document = DocumentView();
    return document ? document->Frame().MaxY() : 0;
}

void ScrollView::SubviewFrameDidChange(const View&)
{
    FitDocumentArea();
}

void ScrollView::FitDocumentArea()
{
    const std::shared_ptr<View> document = DocumentView();
    const Rect frame = document ? document->Frame() : Rect{};
    ImplOf(*this).documentArea->resize(static_cast<int>(std::lround(frame.MaxX())),
                                       static_cast<int>(std::lround(frame.MaxY())));
}

} // namespace plat
