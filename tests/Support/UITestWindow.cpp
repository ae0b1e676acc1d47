/*
 * Puts the controller in a titled, closable window, raises it to screen-saver level, centers it,
 * then makes it key and front.
 */
#include "UITestWindow.h"

std::shared_ptr<plat::Window> ShowTestWindow(std::shared_ptr<plat::ViewController> controller)
{
    auto window = plat::Window::WindowWithContentViewController(std::move(controller));
    window->SetStyleMask(plat::WindowStyleMaskTitled | plat::WindowStyleMaskClosable);
    window->SetLevel(plat::kScreenSaverWindowLevel);
    window->Center();
    window->MakeKeyAndOrderFront();
    return window;
}
