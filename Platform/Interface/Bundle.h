#pragma once

#include "PropertyList.h"

#include <mutex>
#include <optional>
#include <string>

namespace plat {

/// A program's bundle: the folder <prefix>/share/<Program>/ beside the running
/// executable (<prefix>/bin/<Program>). It holds Info.plist, the images and
/// the string tables <language>.lproj/Localizable.strings.
///
/// Info.plist and the chosen string table are read on the first question
/// about them and kept, found, refused or missing, as long as the object
/// lives: later changes on disk change no answer. Any thread may ask.
class Bundle {
public:
    /// The running program's bundle.
    static const Bundle& Main();
    /// Test-only: make `folder` the main bundle from now on.
    static void SetMainForTesting(const std::string& folder);

    explicit Bundle(std::string folder);

    const std::string& Path() const { return folder_; }
    /// Full path of a resource file, or nothing when the bundle lacks it.
    std::optional<std::string> PathForResource(const std::string& name) const;
    /// A string value of Info.plist.
    std::optional<std::string> InfoString(const std::string& key) const;
    /// The default string table's entry for `key` in the localisation chosen by
    /// the user's preferred languages at the first question; the key itself
    /// where there is none.
    std::string LocalizedString(const std::string& key) const;

private:
    const std::optional<PropertyDictionary>& Info() const;
    const std::optional<PropertyDictionary>& StringTable() const;

    std::string folder_;
    mutable std::once_flag infoRead_;
    mutable std::optional<PropertyDictionary> info_;
    mutable std::once_flag stringTableChosen_;
    mutable std::optional<PropertyDictionary> stringTable_;
};

} // namespace plat
