#pragma once

#include <QPushButton>

namespace plat {

/// The toolkit's side of a Button. Keys press it only as a Button promises:
/// Return and Enter never by themselves (they reach the window, which presses
/// the button with that key equivalent), Space only while the button has the
/// keyboard focus, which it takes only when it is made first responder, never
/// by a click or the Tab key. The default-button look stays a look.
class PushButtonWidget : public QPushButton {
public:
    explicit PushButtonWidget(const QString& title);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace plat
