#pragma once

#include <memory>
#include <string>

#include "TextFieldDelegate.h"
#include "View.h"

namespace plat {

/// A one-line field for a secret: shows a bullet per character, offers no
/// copying, cutting or dragging of its text, and the layer never logs it.
class SecureTextField : public View {
public:
    static std::shared_ptr<SecureTextField> Create();

    std::string StringValue() const;
    /// Replaces the text; this is no user edit, so the delegate is not told.
    void SetStringValue(const std::string& text);

    /// The field does not keep its delegate alive.
    void SetDelegate(std::weak_ptr<TextFieldDelegate> delegate);
    std::shared_ptr<TextFieldDelegate> Delegate() const;

private:
    SecureTextField();
};

} // namespace plat
