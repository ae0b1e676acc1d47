#pragma once

#include <cstdint>

/// Told once, on the main thread, when a dialog's window closes, after the
/// dialog has stored its results.
class CRVN_IDialogEventHandler {
public:
    virtual ~CRVN_IDialogEventHandler() = default;
    /// `clickedButton` is the DialogButton code, 0 for the close box.
    virtual void OnDialogClose(uint32_t identifier, uint32_t clickedButton) = 0;
};
