#pragma once

#include <string>

namespace plat {

/// The folder under which the system's fixed paths ("/Library/...", "/usr/...")
/// are reached: "/" in an installed build, a build option in a test build.
class FileSystemRoot {
public:
    /// `absolutePath` (beginning with "/") as seen under the root.
    static std::string Resolve(const std::string& absolutePath);
    static std::string Current();

    /// Test-only: reach the fixed paths under `root` from now on.
    static void SetForTesting(const std::string& root);
};

} // namespace plat
