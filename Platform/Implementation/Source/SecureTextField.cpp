/*
 * Presents a QLineEdit in password echo mode as a platform View whose text is read and set as
 * UTF-8 strings. A private impl, made before the View base is built, owns the connection from user
 * edits to a weakly held delegate. The constructor then sizes the frame from the widget's size
 * hint.
 */
#include "SecureTextField.h"

#include "ToolkitConversions.h"
#include "ViewImpl.h"

#include <QLineEdit>

namespace plat {
namespace {

// The view's widget is the line edit given at construction; the delegate is the only state of its
// own.
struct SecureTextFieldImpl : View::Impl {
    explicit SecureTextFieldImpl(QLineEdit* field) : View::Impl(field) {}
    QLineEdit* LineEdit() const { return static_cast<QLineEdit*>(Widget()); }

    // Held weakly, so the field never keeps its delegate alive; a delegate that has gone is
    // skipped when an edit comes.
    std::weak_ptr<TextFieldDelegate> delegate;
};

SecureTextFieldImpl& ImplOf(const View& view)
{
    // The static_cast holds because every SecureTextField is built on an impl from
    // MakeSecureTextFieldImpl.
    return static_cast<SecureTextFieldImpl&>(view.GetImpl());
}

std::unique_ptr<SecureTextFieldImpl> MakeSecureTextFieldImpl()
{
    auto* lineEdit = new QLineEdit;
    // Password echo shows bullets and disables copy, cut and drag of the text.
    lineEdit->setEchoMode(QLineEdit::Password);
    // Right-clicking therefore offers no menu.
    lineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    auto impl = std::make_unique<SecureTextFieldImpl>(lineEdit);
    // The lambda captures this raw pointer; the connection's context is the line edit, so Qt drops
    // the connection when the line edit is destroyed.
    SecureTextFieldImpl* rawImpl = impl.get();
    // textEdited comes from user edits only, not from setText.
    QObject::connect(lineEdit, &QLineEdit::textEdited, lineEdit, [rawImpl] {
        if (std::shared_ptr<TextFieldDelegate> delegate = rawImpl->delegate.lock())
            delegate->controlTextDidChange();
    });
    return impl;
}

} // namespace

std::shared_ptr<SecureTextField> SecureTextField::Create()
{
    return std::shared_ptr<SecureTextField>(new SecureTextField);
}

SecureTextField::SecureTextField() : View(MakeSecureTextFieldImpl(), Rect{})
{
    // The view starts with an empty Rect, so this gives it the widget's preferred size.
    if (QLineEdit* field = ImplOf(*this).LineEdit())
        SetFrameSize(ToSize(field->sizeHint()));
}

std::string SecureTextField::StringValue() const
{
    QLineEdit* field = ImplOf(*this).LineEdit();
    // An empty string when there is no widget.
    return field ? ToStdString(field->text()) : std::string();
}

void SecureTextField::SetStringValue(const std::string& text)
{
    if (QLineEdit* field = ImplOf(*this).LineEdit())
        field->setText(ToQString(text));
}

void SecureTextField::SetDelegate(std::weak_ptr<TextFieldDelegate> delegate)
{
    ImplOf(*this).delegate = std::move(delegate);
}

std::shared_ptr<TextFieldDelegate> SecureTextField::Delegate() const
{
    return ImplOf(*this).delegate.lock();
}

} // namespace plat
