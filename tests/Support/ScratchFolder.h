#pragma once

#include <string>

/// A fresh folder under $TMPDIR (else /tmp), removed with everything in it
/// when the object goes. Each object has its own, so tests may run in parallel.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    /// `relative` inside the folder.
    std::string Join(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};
