#pragma once

// Helpers for the dialog tests (header-only, shared by several test programs).

#include "Button.h"
#include "CRVN_Dialog.h"
#include "DialogMessages.h"
#include "ImageView.h"
#include "Label.h"
#include "SecureTextField.h"
#include "UITestDriver.h"
#include "Window.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

/// A zero-filled DialogDesc with the given texts.
inline DialogDesc MakeDesc(const std::string& title, int32_t iconType, const std::string& primary,
                           const std::string& secondary, const std::vector<std::string>& fieldNames,
                           uint32_t buttonMask)
{
    DialogDesc desc = MakeEmptyDialogDesc();
    CopyDialogText(desc.title, title);
    desc.iconType = iconType;
    CopyDialogText(desc.primaryText, primary);
    CopyDialogText(desc.secondaryText, secondary);
    desc.inputFieldCount = static_cast<uint8_t>(fieldNames.size());
    for (size_t i = 0; i < fieldNames.size() && i < kDialogMaxInputFields; ++i)
        CopyDialogText(desc.inputFieldNames[i], fieldNames[i]);
    desc.buttonMask = buttonMask;
    return desc;
}

/// The elements of a shown dialog, found in its content view (and in any view
/// within it, such as a scrolling area) in the order they were added: icon,
/// badge, the two texts, label and field per row, buttons.
struct DialogElements {
    std::shared_ptr<plat::ImageView> icon;
    std::shared_ptr<plat::ImageView> badge;
    std::shared_ptr<plat::Label> primaryText;
    std::shared_ptr<plat::Label> secondaryText;
    std::vector<std::shared_ptr<plat::Label>> inputLabels;
    std::vector<std::shared_ptr<plat::SecureTextField>> fields;
    std::vector<std::shared_ptr<plat::Button>> buttons;

    explicit DialogElements(const plat::Window& window) { AddWithin(*window.ContentViewController()->GetView()); }

    std::shared_ptr<plat::Button> ButtonTitled(const std::string& title) const
    {
        for (const auto& button : buttons) {
            if (button->Title() == title)
                return button;
        }
        return nullptr;
    }

private:
    void AddWithin(const plat::View& container)
    {
        for (const auto& view : container.Subviews()) {
            if (auto image = std::dynamic_pointer_cast<plat::ImageView>(view))
                (icon ? badge : icon) = image;
            else if (auto label = std::dynamic_pointer_cast<plat::Label>(view))
                AddLabel(label);
            else if (auto field = std::dynamic_pointer_cast<plat::SecureTextField>(view))
                fields.push_back(field);
            else if (auto button = std::dynamic_pointer_cast<plat::Button>(view))
                buttons.push_back(button);
            else
                AddWithin(*view);
        }
    }

    void AddLabel(const std::shared_ptr<plat::Label>& label)
    {
        if (!primaryText)
            primaryText = label;
        else if (!secondaryText)
            secondaryText = label;
        else
            inputLabels.push_back(label);
    }
};

inline std::shared_ptr<CRVN_Dialog> DialogOf(const plat::Window& window)
{
    return std::dynamic_pointer_cast<CRVN_Dialog>(window.ContentViewController());
}

/// Closes every window the test left open and lets them go.
inline void CloseAllWindows()
{
    for (const auto& window : plat::UITestDriver::OpenWindows())
        window->PerformClose();
    plat::UITestDriver::ProcessEvents();
}

/// Where a test run keeps its pictures: <build>/docs.
inline std::string ScreenshotPath(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(PELLION_BINARY_DIR) / "docs";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

/// The agent's bundle in the source tree, where the logo lives.
inline std::string CorvaneResources()
{
    return (std::filesystem::path(PELLION_SOURCE_DIR) / "Corvane" / "Resources").string();
}
