#pragma once

#include <cstdint>
#include <string>

#include "Application.h"
#include "ViewController.h"
#include "Window.h"

/// Shows an alert as a sheet on `window` and runs a modal loop for the window
/// until one of its buttons is pressed; returns that button's code (its tag).
/// The buttons come from `buttonMask`, in this order, the first rightmost:
/// Cancel (2), No (8), and OK (1) or, without the OK bit, Yes (4). No key
/// presses any of them. The window's level is restored from the main queue,
/// so only after the caller has returned to the run loop. Main thread only.
plat::ModalResponse MACC_ShowMessageBox(const std::shared_ptr<plat::Window>& window,
                                        const std::string& informativeText, const std::string& messageText,
                                        bool informational, uint32_t buttonMask);

/// Dims the view controller's view with a black overlay at opacity 0.666 and
/// shows an alert with the single button OK on its window until the user has
/// pressed it: `title` as the headline, `text` below it, critical when
/// `error`. Without a window to carry the sheet, shows nothing.
void MACC_ShowPopover(plat::ViewController& viewController, const std::string& title, const std::string& text,
                      bool error);
