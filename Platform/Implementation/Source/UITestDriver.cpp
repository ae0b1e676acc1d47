/*
 * Drives and inspects toolkit widgets for UI tests. Keys and clicks are sent synchronously to the
 * widgets themselves, and anything behind another window's application-modal widget is skipped.
 * Window flags, geometry, text layouts and grabbed pixels are read back into layer types. The
 * fitting-size overrides that FittingSizeOverrides serves live here too. RunUntil, ProcessEvents
 * and PressKey pump the Qt event loop so that posted events take effect before a check.
 */
#include "UITestDriver.h"

#include "Alert.h"
#include "AlertRegistry.h"
#include "Button.h"
#include "FittingSizeOverrides.h"
#include "Label.h"
#include "LabelWidget.h"
#include "MediaTime.h"
#include "SecureTextField.h"
#include "ToolkitConversions.h"
#include "ViewImpl.h"
#include "Window.h"
#include "WindowImpl.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextLine>
#include <QWindow>

#include <algorithm>
#include <map>
#include <set>

namespace plat {
namespace {

// Built on first use; one size per exact text, a later Set for the same text replacing the
// earlier.
std::map<std::string, Size>& FittingSizes()
{
    static std::map<std::string, Size> sizes;
    return sizes;
}

// Real input never reaches a window below an application-modal sheet.
bool IsBlockedByModal(const QWidget& widget)
{
    QWidget* modal = QApplication::activeModalWidget();
    // With no modal widget nothing is blocked; widgets inside the modal window itself are not
    // blocked either.
    return modal != nullptr && widget.window() != modal;
}

void SendKey(QWidget& target, int key, const QString& text)
{
    // Both events go through sendEvent, so the widget has handled them by the time SendKey
    // returns; no modifiers are held.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &release);
}

// The key code X11 gives a character: the upper-case letter for Latin-1,
// nothing for the rest; the text carries the character either way.
int KeyForCharacter(char32_t character)
{
    // For example 'a' gives the key code of 'A'.
    if (character < 0x100)
        return static_cast<int>(QChar(static_cast<char16_t>(character)).toUpper().unicode());
    return 0;
}

QWidget* FocusedField(SecureTextField& field)
{
    QWidget* widget = field.GetImpl().Widget();
    // A null result tells callers to stop sending.
    if (widget == nullptr || IsBlockedByModal(*widget))
        return nullptr;
    // Focus is set before every key, so a key reaches this field even if something else took focus
    // meanwhile.
    widget->setFocus(Qt::MouseFocusReason);
    return widget;
}

UITestDriver::TextLayout LayOutLabelWidget(const LabelWidget& label)
{
    QTextLayout layout;
    // Wrapped with the label's own routine at its current width, so the lines match what it
    // paints.
    label.LayOutWrapped(layout, label.width());
    UITestDriver::TextLayout result;
    result.labelSize = ToSize(label.size());
    result.height = layout.boundingRect().height();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        QString text = layout.text().mid(line.textStart(), line.textLength());
        // A forced line break leaves a line separator at the end of its line; only the visible
        // characters are kept.
        if (text.endsWith(QChar::LineSeparator))
            text.chop(1);
        result.lines.push_back({ToStdString(text), line.naturalTextWidth()});
    }
    return result;
}

Rect ToRect(const QRect& rect)
{
    return {{static_cast<double>(rect.x()), static_cast<double>(rect.y())}, ToSize(rect.size())};
}

} // namespace

std::optional<Size> FittingSizeOverrides::For(const std::string& text)
{
    // find, not operator[], so looking up an unknown text adds no entry.
    auto found = FittingSizes().find(text);
    if (found == FittingSizes().end())
        return std::nullopt;
    return found->second;
}

void FittingSizeOverrides::Set(const std::string& text, const Size& size)
{
    FittingSizes()[text] = size;
}

void FittingSizeOverrides::Clear()
{
    FittingSizes().clear();
}

bool UITestDriver::RunUntil(const std::function<bool()>& condition, double timeoutSeconds)
{
    const double deadline = CurrentMediaTime() + timeoutSeconds;
    // The condition is checked before the deadline, so one that already holds returns true even
    // with a zero or negative timeout.
    while (!condition()) {
        if (CurrentMediaTime() >= deadline)
            return false;
        // Events are processed for at most 10 ms per round before the condition and the deadline
        // are checked again.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

void UITestDriver::ProcessEvents()
{
    // Posted events are delivered first, then pending events are handled once without waiting for
    // more.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::vector<std::shared_ptr<Window>> UITestDriver::OpenWindows()
{
    return WindowRegistry::OpenWindows();
}

std::vector<Alert*> UITestDriver::ShownAlerts()
{
    return AlertRegistry::ShownAlerts();
}

UITestDriver::WindowState UITestDriver::ReadWindowState(const Window& window)
{
    WindowState state;
    // The level comes from the Window itself and is returned even when there is no widget.
    state.level = window.Level();
    const QWidget* widget = window.GetImpl().widget;
    if (widget == nullptr)
        return state;
    const Qt::WindowFlags flags = widget->windowFlags();
    // The title the window system shows, once the window has been shown.
    const QWindow* handle = widget->windowHandle();
    // Before the window is first shown there is no handle, and the widget's own title is used.
    state.title = ToStdString(handle ? handle->title() : widget->windowTitle());
    state.staysOnTop = flags.testFlag(Qt::WindowStaysOnTopHint);
    // A frameless window counts as untitled even when the title hint is set.
    if (flags.testFlag(Qt::WindowTitleHint) && !flags.testFlag(Qt::FramelessWindowHint))
        state.styleMask |= WindowStyleMaskTitled;
    if (flags.testFlag(Qt::WindowCloseButtonHint))
        state.styleMask |= WindowStyleMaskClosable;
    if (flags.testFlag(Qt::WindowMinimizeButtonHint))
        state.styleMask |= WindowStyleMaskMiniaturizable;
    // A widget whose minimum and maximum sizes are equal cannot be resized, so it gets no
    // resizable bit.
    if (widget->minimumSize() != widget->maximumSize())
        state.styleMask |= WindowStyleMaskResizable;
    state.contentSize = ToSize(widget->size());
    state.visible = widget->isVisible();
    return state;
}

Rect UITestDriver::ToolkitGeometry(const View& view)
{
    const QWidget* widget = view.GetImpl().Widget();
    if (widget == nullptr)
        return {};
    // Relative to the top-level window, not the screen: a view at (10, 20) inside a child placed
    // at (5, 5) gives (15, 25).
    const QPoint topLeft = widget->mapTo(widget->window(), QPoint(0, 0));
    return {{static_cast<double>(topLeft.x()), static_cast<double>(topLeft.y())}, ToSize(widget->size())};
}

Rect UITestDriver::AvailableScreenArea()
{
    return ToRect(plat::AvailableScreenArea());
}

Rect UITestDriver::ScreenFrame(const Window& window)
{
    const QWidget* widget = window.GetImpl().widget;
    // frameGeometry includes the window system's frame; with no widget the Rect is empty.
    return widget ? ToRect(widget->frameGeometry()) : Rect{};
}

Rect UITestDriver::SheetScreenFrame(const Window& window)
{
    const QWidget* sheet = window.GetImpl().sheet;
    return sheet ? ToRect(sheet->frameGeometry()) : Rect{};
}

Rect UITestDriver::VisibleScreenArea(const View& view)
{
    const QWidget* widget = view.GetImpl().Widget();
    if (widget == nullptr || !widget->isVisible())
        return {};
    // visibleRegion is in widget coordinates and is clipped by parents and covering siblings; only
    // its bounding rectangle is mapped to the screen.
    const QRect visible = widget->visibleRegion().boundingRect();
    if (visible.isEmpty())
        return {};
    return ToRect(QRect(widget->mapToGlobal(visible.topLeft()), visible.size()));
}

void UITestDriver::TypeText(SecureTextField& field, const std::string& text)
{
    const QString characters = ToQString(text);
    // toUcs4 splits the text into code points, so a character outside the Basic Multilingual Plane
    // goes as one key event whose text holds both UTF-16 halves.
    for (char32_t character : characters.toUcs4()) {
        QWidget* widget = FocusedField(field);
        // Once the field is blocked, typing stops; the characters already sent stay in the field.
        if (widget == nullptr)
            return;
        // The key code may be 0; the text alone carries such a character.
        SendKey(*widget, KeyForCharacter(character), QString::fromUcs4(&character, 1));
    }
}

void UITestDriver::PressBackspace(SecureTextField& field)
{
    if (QWidget* widget = FocusedField(field))
        SendKey(*widget, Qt::Key_Backspace, QString());
}

void UITestDriver::Click(Button& button)
{
    QWidget* widget = button.GetImpl().Widget();
    // A hidden or blocked button is ignored silently, as real clicks on it would be.
    if (widget == nullptr || !widget->isVisible() || IsBlockedByModal(*widget))
        return;
    // In widget coordinates: an 80 by 24 button is pressed at (40, 12).
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // After the release no button is held, hence NoButton as the buttons state.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

void UITestDriver::PressKey(Key key)
{
    // A key typed now reaches the window that the pending activations leave key.
    QCoreApplication::processEvents();
    // A modal widget takes the key before the active window does.
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr)
        window = QApplication::activeWindow();
    if (window == nullptr)
        return;
    // The focused widget, or the window itself when nothing in it has focus.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    switch (key) {
    case Key::Return:
        SendKey(*target, Qt::Key_Return, QStringLiteral("\r"));
        break;
    case Key::Escape:
        SendKey(*target, Qt::Key_Escape, QStringLiteral("\x1b"));
        break;
    case Key::Space:
        SendKey(*target, Qt::Key_Space, QStringLiteral(" "));
        break;
    case Key::Select:
        SendKey(*target, Qt::Key_Select, QString());
        break;
    case Key::Tab:
        SendKey(*target, Qt::Key_Tab, QStringLiteral("\t"));
        break;
    }
}

void UITestDriver::ClickCloseBox(Window& window)
{
    QWidget* widget = window.GetImpl().widget;
    if (widget == nullptr || !widget->isVisible() || IsBlockedByModal(*widget))
        return;
    // Closes through the native window when there is one, otherwise through the widget.
    if (QWindow* handle = widget->windowHandle())
        handle->close();
    else
        widget->close();
}

UITestDriver::TextLayout UITestDriver::LayOutText(const Label& label)
{
    // Assumes every Label's widget is a LabelWidget.
    const auto* widget = static_cast<const LabelWidget*>(label.GetImpl().Widget());
    return widget ? LayOutLabelWidget(*widget) : TextLayout{};
}

std::vector<UITestDriver::TextLayout> UITestDriver::LayOutSheetTexts(const Window& window)
{
    const QWidget* sheet = window.GetImpl().sheet;
    if (sheet == nullptr)
        return {};
    QList<LabelWidget*> labels = sheet->findChildren<LabelWidget*>();
    // findChildren searches recursively; sorting by y() lists the labels from top to bottom.
    std::sort(labels.begin(), labels.end(), [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    std::vector<TextLayout> layouts;
    for (const LabelWidget* label : labels) {
        // Only word-wrapping labels are laid out.
        if (label->wordWrap())
            layouts.push_back(LayOutLabelWidget(*label));
    }
    return layouts;
}

UITestDriver::Screenshot UITestDriver::TakeScreenshot(const Window& window)
{
    QWidget* widget = window.GetImpl().widget;
    if (widget == nullptr)
        return {};
    // The united area holds both: a window at (100, 100) sized 400 by 300 and a sheet at (150,
    // 120) sized 300 by 400 give (100, 100) sized 400 by 420.
    QRect area = widget->geometry();
    QWidget* sheet = window.GetImpl().sheet;
    if (sheet != nullptr && sheet->isVisible())
        area = area.united(sheet->geometry());

    QImage image(area.size(), QImage::Format_ARGB32);
    // Pixels that neither grab covers stay transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawPixmap(widget->geometry().topLeft() - area.topLeft(), widget->grab());
    if (sheet != nullptr && sheet->isVisible())
        painter.drawPixmap(sheet->geometry().topLeft() - area.topLeft(), sheet->grab());
    // The painter is ended before the pixels are read.
    painter.end();

    Screenshot screenshot;
    screenshot.width = image.width();
    screenshot.height = image.height();
    for (int y = 0; y < image.height(); ++y) {
        // Row-major, one 32-bit ARGB value per pixel, width times height values in all.
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        screenshot.argb.insert(screenshot.argb.end(), row, row + image.width());
    }
    return screenshot;
}

size_t UITestDriver::Screenshot::DistinctColors() const
{
    return std::set<uint32_t>(argb.begin(), argb.end()).size();
}

bool UITestDriver::Screenshot::SavePNG(const std::string& path) const
{
    // Expects argb to hold width times height values, as TakeScreenshot fills it.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        std::copy_n(argb.begin() + static_cast<ptrdiff_t>(y) * width, width, row);
    }
    // The result is that of QImage::save.
    return image.save(ToQString(path), "PNG");
}

void UITestDriver::SetFittingSizeForTesting(const std::string& text, const Size& size)
{
    FittingSizeOverrides::Set(text, size);
}

void UITestDriver::ClearFittingSizesForTesting()
{
    FittingSizeOverrides::Clear();
}

} // namespace plat
