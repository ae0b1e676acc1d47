#include "Alert.h"

#include "AlertRegistry.h"
#include "KeyEquivalents.h"
#include "LabelWidget.h"
#include "ToolkitConversions.h"
#include "ViewImpl.h"
#include "Window.h"
#include "WindowImpl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace plat {
namespace {

constexpr int kFirstButtonTag = 1000;
constexpr int kIconPixels = 64;
constexpr int kTextWidth = 320;
constexpr int kSpacing = 16;
constexpr int kMinimumButtonWidth = 80;
constexpr double kMessageFontSize = 14;
constexpr double kInformativeFontSize = 12;

std::vector<Alert*>& ShownAlertList()
{
    static std::vector<Alert*> alerts;
    return alerts;
}

/// The sheet's window: keys press only buttons with a matching key
/// equivalent, and nothing but a button ends it (no close box, no Escape).
class SheetWidget : public QWidget {
protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (PerformKeyEquivalent(*this, *event))
            event->accept();
        else
            event->ignore();
    }
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

/// Holds the sheet's texts at their whole size, unless it is given a smaller
/// maximum: it then scrolls them, and asks for room for its scroller.
class TextScrollArea : public QScrollArea {
public:
    TextScrollArea()
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
    }

    QSize sizeHint() const override
    {
        const QWidget* texts = widget();
        if (texts == nullptr)
            return QScrollArea::sizeHint();
        const int width = texts->sizeHint().width();
        QSize hint(width, texts->hasHeightForWidth() ? texts->heightForWidth(width) : texts->sizeHint().height());
        const int scroller = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        if (hint.height() > maximumHeight())
            hint.rwidth() += scroller;
        if (hint.width() > maximumWidth())
            hint.rheight() += scroller;
        return hint;
    }
    // Not the scrollers' minimum: the texts decide how tall the area is.
    QSize minimumSizeHint() const override { return {}; }
};

LabelWidget* MakeTextLabel(const Font& font)
{
    auto* label = new LabelWidget;
    label->setWordWrap(true);
    label->setFixedWidth(kTextWidth);
    label->setFont(ToQFont(font));
    return label;
}

} // namespace

const std::vector<Alert*>& AlertRegistry::ShownAlerts()
{
    return ShownAlertList();
}

struct Alert::Impl {
    Impl()
        : sheet(new SheetWidget), icon(new QLabel), message(MakeTextLabel(Font::BoldSystemFontOfSize(kMessageFontSize))),
          informative(MakeTextLabel(Font::SystemFontOfSize(kInformativeFontSize))), texts(new TextScrollArea),
          buttonRow(new QHBoxLayout)
    {
        auto* textColumn = new QWidget;
        auto* textLayout = new QVBoxLayout(textColumn);
        textLayout->setContentsMargins(0, 0, 0, 0);
        textLayout->setSpacing(kSpacing);
        textLayout->addWidget(message);
        textLayout->addWidget(informative);
        textLayout->addStretch();
        texts->setWidget(textColumn);
        auto* body = new QHBoxLayout;
        body->addWidget(icon, 0, Qt::AlignTop);
        body->addWidget(texts);
        buttonRow->addStretch();
        auto* column = new QVBoxLayout(sheet);
        column->setContentsMargins(20, 20, 20, 16);
        column->setSpacing(kSpacing);
        column->addLayout(body);
        column->addLayout(buttonRow);
    }
    ~Impl() { delete sheet.data(); }

    // Texts that would carry the sheet past `room` scroll inside it, so that
    // the buttons below them stay in sight. The layout measures anew only
    // once it is activated.
    void FitWithin(const QSize& room)
    {
        QLayout& layout = *sheet->layout();
        layout.activate();
        const int excessHeight = sheet->sizeHint().height() - room.height();
        if (excessHeight > 0)
            texts->setMaximumHeight(texts->sizeHint().height() - excessHeight);
        layout.activate();
        const int excessWidth = sheet->sizeHint().width() - room.width();
        if (excessWidth > 0)
            texts->setMaximumWidth(texts->sizeHint().width() - excessWidth);
        layout.activate();
        sheet->resize(sheet->sizeHint());
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    QPointer<SheetWidget> sheet;
    QLabel* icon;
    LabelWidget* message;
    LabelWidget* informative;
    TextScrollArea* texts;
    QHBoxLayout* buttonRow;
    QPointer<WindowWidget> window;
};

Alert::Alert() : impl_(std::make_unique<Impl>())
{
    SetAlertStyle(style_);
}

Alert::~Alert()
{
    std::erase(ShownAlertList(), this);
}

void Alert::SetAlertStyle(AlertStyle style)
{
    style_ = style;
    const auto icon = style == AlertStyle::Informational ? QStyle::SP_MessageBoxInformation
                                                         : QStyle::SP_MessageBoxWarning;
    impl_->icon->setPixmap(QApplication::style()->standardIcon(icon).pixmap(kIconPixels, kIconPixels));
}

void Alert::SetMessageText(const std::string& text)
{
    messageText_ = text;
    impl_->message->setText(ToQString(text));
}

void Alert::SetInformativeText(const std::string& text)
{
    informativeText_ = text;
    impl_->informative->setText(ToQString(text));
}

Button& Alert::AddButtonWithTitle(const std::string& title)
{
    const size_t index = buttons_.size();
    auto button = Button::ButtonWithTitle(title, [this, index] { EndSheet(buttons_[index]->Tag()); });
    button->SetTag(kFirstButtonTag + static_cast<int64_t>(index));
    if (index == 0)
        button->SetKeyEquivalent("\r");
    else if (title == "Cancel")
        button->SetKeyEquivalent("\x1b");
    if (QWidget* widget = button->GetImpl().Widget()) {
        widget->setMinimumWidth(kMinimumButtonWidth);
        // Right after the stretch: each new button lands left of the earlier ones.
        impl_->buttonRow->insertWidget(1, widget);
        widget->show();
    }
    buttons_.push_back(std::move(button));
    return *buttons_.back();
}

void Alert::BeginSheetModalForWindow(Window& window, std::function<void(ModalResponse)> completionHandler)
{
    WindowWidget* windowWidget = window.GetImpl().widget;
    SheetWidget* sheet = impl_->sheet;
    if (windowWidget == nullptr || sheet == nullptr || sheetShown_)
        return;
    if (buttons_.empty())
        AddButtonWithTitle("OK");
    completionHandler_ = std::move(completionHandler);
    impl_->window = windowWidget;
    window.GetImpl().sheet = sheet;

    sheet->setParent(windowWidget, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    sheet->setWindowTitle(ToWindowTitle(messageText_));
    // Application-modal: while the sheet is up, no other window takes input.
    sheet->setWindowModality(Qt::ApplicationModal);
    const QRect screen = windowWidget->screen()->availableGeometry();
    const QSize room = ContentSpaceWithin(screen, true);
    impl_->FitWithin(room);
    // Like a sheet: hanging from the top of the window, centred on it, as far
    // as the screen's available area allows.
    const QPoint windowTop = windowWidget->mapToGlobal(QPoint(0, 0));
    const QPoint farthest = screen.topLeft() + QPoint(room.width() - sheet->width(), room.height() - sheet->height());
    sheet->move(std::max(screen.left(), std::min(windowTop.x() + (windowWidget->width() - sheet->width()) / 2, farthest.x())),
                std::max(screen.top(), std::min(windowTop.y(), farthest.y())));

    sheetShown_ = true;
    ShownAlertList().push_back(this);
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
}

void Alert::EndSheet(ModalResponse response)
{
    if (!sheetShown_)
        return;
    sheetShown_ = false;
    std::erase(ShownAlertList(), this);
    if (impl_->sheet)
        impl_->sheet->hide();
    if (WindowWidget* windowWidget = impl_->window) {
        if (Window* owner = windowWidget->Owner())
            owner->GetImpl().sheet = nullptr;
        // After the sheet's own deactivation has been handled, the window is key again.
        QMetaObject::invokeMethod(
            windowWidget, [windowWidget] { windowWidget->activateWindow(); }, Qt::QueuedConnection);
    }
    std::function<void(ModalResponse)> completionHandler = std::move(completionHandler_);
    if (completionHandler)
        completionHandler(response);
}

} // namespace plat
