#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Geometry.h"

namespace plat {

class Alert;
class Button;
class Label;
class SecureTextField;
class View;
class Window;

/// Test-only hooks that drive the user interface as a person would and read
/// back what the toolkit was told. Nothing in the programs calls them. Input
/// respects modality: a window under an application-modal sheet takes none.
/// Main thread only.
class UITestDriver {
public:
    UITestDriver() = delete;

    /// Serves the main run loop (input, timers, queued main-thread work) until
    /// `condition` holds or `timeoutSeconds` have passed; says whether it holds.
    static bool RunUntil(const std::function<bool()>& condition, double timeoutSeconds = 5.0);
    /// Serves whatever is pending now, main-queue work included.
    static void ProcessEvents();

    /// The windows that are shown and not closed, oldest first.
    static std::vector<std::shared_ptr<Window>> OpenWindows();
    /// The alerts whose sheet is shown, oldest first.
    static std::vector<Alert*> ShownAlerts();

    /// A window as the toolkit has it.
    struct WindowState {
        std::string title;
        int64_t level = 0;
        bool staysOnTop = false;
        uint64_t styleMask = 0; ///< WindowStyleMask bits read back from the toolkit's flags
        Size contentSize;       ///< in whole pixels
        bool visible = false;
    };
    static WindowState ReadWindowState(const Window& window);
    /// Where the toolkit placed a view: its window's coordinates in pixels,
    /// origin at the upper-left corner, y downward.
    static Rect ToolkitGeometry(const View& view);

    /// The part of the screen that windows may take (without panels and
    /// docks), in screen pixels, origin at the upper-left corner, y downward.
    static Rect AvailableScreenArea();
    /// Where a window stands on the screen, its frame included, in screen pixels.
    static Rect ScreenFrame(const Window& window);
    /// Where the sheet shown on `window` stands on the screen, its frame included.
    static Rect SheetScreenFrame(const Window& window);
    /// The part of a view that is in sight, within its window and within any
    /// scrolling area around it, in screen pixels; empty when it is hidden.
    static Rect VisibleScreenArea(const View& view);

    /// Focuses the field and types `text` (UTF-8) one character at a time,
    /// each as a key press, so that each reaches the delegate as a user edit.
    static void TypeText(SecureTextField& field, const std::string& text);
    /// Focuses the field and presses Backspace once.
    static void PressBackspace(SecureTextField& field);
    /// A mouse click on the button's centre.
    static void Click(Button& button);

    enum class Key { Return, Escape, Space, Select, Tab };
    /// A key press on the focused element of the window with the keyboard
    /// (the modal sheet, while one is shown).
    static void PressKey(Key key);
    /// The window's close box, as the window manager delivers it.
    static void ClickCloseBox(Window& window);

    /// A wrapping label's text as the toolkit lays it out and draws it.
    struct TextLine {
        std::string text; ///< the line's characters, UTF-8, without the break that ends it
        double width = 0; ///< the width they take
    };
    struct TextLayout {
        Size labelSize;              ///< the label in the toolkit, in whole pixels
        double height = 0;           ///< from the top of the first line to the bottom of the last
        std::vector<TextLine> lines; ///< wrapped at the label's width
    };
    static TextLayout LayOutText(const Label& label);
    /// The wrapping texts of the sheet shown on `window`, top to bottom.
    static std::vector<TextLayout> LayOutSheetTexts(const Window& window);

    /// A picture of a window as it is drawn, with its sheet over it.
    struct Screenshot {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> argb; ///< row by row
        size_t DistinctColors() const;
        bool SavePNG(const std::string& path) const;
    };
    static Screenshot TakeScreenshot(const Window& window);

    /// Fixes the size that labels and buttons with this exact text fit to.
    static void SetFittingSizeForTesting(const std::string& text, const Size& size);
    static void ClearFittingSizesForTesting();
};

} // namespace plat
