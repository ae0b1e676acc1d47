#pragma once

namespace plat {

/// Told by a text field after each edit by the user; not after the program
/// sets the text. Main thread.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual void controlTextDidChange() = 0;
};

} // namespace plat
