#pragma once

#include <optional>
#include <string>

#include "ScratchFolder.h"

/// A fresh private folder (0700) made the user's runtime folder
/// ($XDG_RUNTIME_DIR) while the object lives, so that message ports of a test
/// meet nobody else's.
class RuntimeFolder {
public:
    RuntimeFolder();
    ~RuntimeFolder();
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

    const std::string& Path() const { return folder_.Path(); }
    std::string Join(const std::string& relative) const { return folder_.Join(relative); }

private:
    ScratchFolder folder_;
    std::optional<std::string> previous_;
};
