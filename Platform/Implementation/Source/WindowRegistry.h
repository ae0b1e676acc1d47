#pragma once

#include "Window.h"

#include <memory>
#include <vector>

/// The windows that are open (shown and not closed): the layer keeps them
/// alive as the window system would. Main thread.
namespace plat::WindowRegistry {

void Add(std::shared_ptr<Window> window);
void Remove(const Window* window);
const std::vector<std::shared_ptr<Window>>& OpenWindows();
/// The application ends: lets go of every open window.
void ReleaseAll();

} // namespace plat::WindowRegistry
