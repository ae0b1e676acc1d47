/*
 * Push buttons built on PushButtonWidget, whose title, action, key equivalent and tag are kept in
 * a ButtonImpl reached by casting the view's impl. ButtonWithTitle builds the widget, connects its
 * clicked signal to the stored action and sizes the button to fit.
 */
#include "Button.h"

#include "ButtonImpl.h"
#include "FittingSizeOverrides.h"
#include "PushButtonWidget.h"
#include "ToolkitConversions.h"

namespace plat {
namespace {

ButtonImpl& ImplOf(const View& view)
{
    // The cast relies on a Button's impl being a ButtonImpl, which the Button constructor always
    // passes to View.
    return static_cast<ButtonImpl&>(view.GetImpl());
}

std::unique_ptr<ButtonImpl> MakeButtonImpl(const std::string& title, std::function<void()> action)
{
    auto* pushButton = new PushButtonWidget(ToButtonTitle(title));
    auto impl = std::make_unique<ButtonImpl>(pushButton);
    impl->title = title;
    impl->action = std::move(action);
    ButtonImpl* rawImpl = impl.get();
    // With the widget as the context object, Qt drops this connection when the widget is
    // destroyed, so the raw rawImpl pointer is reached only through a live widget.
    QObject::connect(pushButton, &QPushButton::clicked, pushButton, [rawImpl] {
        // A copy: the action may end what owns the button.
        std::function<void()> action = rawImpl->action;
        // An empty action makes a click do nothing.
        if (action)
            action();
    });
    return impl;
}

} // namespace

std::shared_ptr<Button> Button::ButtonWithTitle(const std::string& title, std::function<void()> action)
{
    std::shared_ptr<Button> button(new Button(title, std::move(action)));
    // Sizing reads Title(), so it must come after the constructor has stored the title.
    button->SizeToFit();
    return button;
}

Button::Button(const std::string& title, std::function<void()> action)
    : View(MakeButtonImpl(title, std::move(action)), Rect{})
{
}

std::string Button::Title() const
{
    return ImplOf(*this).title;
}

void Button::SetTitle(const std::string& title)
{
    // The title is stored even when there is no widget, so Title and SizeToFit still see it.
    ImplOf(*this).title = title;
    if (QPushButton* button = ImplOf(*this).PushButton())
        button->setText(ToButtonTitle(title));
}

void Button::SizeToFit()
{
    // An override for this title wins over the toolkit's size hint.
    if (auto size = FittingSizeOverrides::For(Title())) {
        SetFrameSize(*size);
        return;
    }
    if (QPushButton* button = ImplOf(*this).PushButton())
        SetFrameSize(ToSize(button->sizeHint()));
}

void Button::Highlight(bool highlighted)
{
    // The toolkit draws its default button highlighted; PushButtonWidget
    // keeps Return from pressing it.
    if (QPushButton* button = ImplOf(*this).PushButton())
        button->setDefault(highlighted);
}

bool Button::IsHighlighted() const
{
    QPushButton* button = ImplOf(*this).PushButton();
    // With no widget the button is never highlighted.
    return button && button->isDefault();
}

void Button::SetKeyEquivalent(const std::string& key)
{
    ImplOf(*this).keyEquivalent = key;
}

std::string Button::KeyEquivalent() const
{
    return ImplOf(*this).keyEquivalent;
}

void Button::SetTag(int64_t tag)
{
    ImplOf(*this).tag = tag;
}

int64_t Button::Tag() const
{
    return ImplOf(*this).tag;
}

void Button::PerformClick()
{
    // click emits clicked, so the action runs as it would for a user's click; Qt ignores it while
    // the button is disabled.
    if (QPushButton* button = ImplOf(*this).PushButton())
        button->click();
}

} // namespace plat
