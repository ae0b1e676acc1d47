/*
 * Per-button state kept beside the toolkit push button that View::Impl holds, read and written by
 * Button.
 */
#pragma once

#include "ViewImpl.h"

#include <QPushButton>

#include <cstdint>
#include <functional>
#include <string>

namespace plat {

struct ButtonImpl : View::Impl {
    explicit ButtonImpl(QPushButton* button) : View::Impl(button) {}
    QPushButton* PushButton() const { return static_cast<QPushButton*>(Widget()); }

    std::string title;
    std::function<void()> action;
    std::string keyEquivalent;
    int64_t tag = 0;
};

} // namespace plat
