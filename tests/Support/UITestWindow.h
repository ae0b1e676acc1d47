#pragma once

#include "ViewController.h"
#include "Window.h"

#include <memory>

/// A controller whose view is an empty area of a given size.
class PlainViewController : public plat::ViewController {
public:
    explicit PlainViewController(plat::Size size) : size_(size) {}
    void loadView() override { SetView(plat::View::WithFrame({{0, 0}, size_})); }

private:
    plat::Size size_;
};

/// A window around `controller`, shown at level 1000 as the agent's dialogs are.
std::shared_ptr<plat::Window> ShowTestWindow(std::shared_ptr<plat::ViewController> controller);
