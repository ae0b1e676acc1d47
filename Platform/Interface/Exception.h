#pragma once

#include <stdexcept>
#include <string>

namespace plat {

/// A named failure with a reason. Handlers that catch any failure
/// (std::exception) catch it too; what() gives the reason.
class Exception : public std::runtime_error {
public:
    Exception(std::string name, const std::string& reason)
        : std::runtime_error(reason), name_(std::move(name)) {}

    const std::string& name() const noexcept { return name_; }
    std::string reason() const { return what(); }

private:
    std::string name_;
};

} // namespace plat
