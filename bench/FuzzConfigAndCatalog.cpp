// Arbitrary bytes as the preference file and as the message catalog of the
// user's language.

#include "MACC_Localizer.h"

#include "FileSystemRoot.h"
#include "PropertyList.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <unistd.h>

namespace {

// One scratch folder per fuzzing process, gone at its normal exit; it is the
// file-system root under which the catalog folder is looked for. libFuzzer
// runs the inputs one at a time.
class Scratch {
public:
    Scratch()
    {
        path_ = (std::filesystem::temp_directory_path() / "FuzzConfigAndCatalog.XXXXXX").string();
        if (!mkdtemp(path_.data()))
            std::abort();
    }
    ~Scratch() { std::filesystem::remove_all(path_); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

const std::string& ScratchFolder()
{
    static const Scratch scratch;
    return scratch.Path();
}

void WriteFile(const std::string& path, std::span<const uint8_t> bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The preference file's reading path: the file read as a root dictionary,
// then the two keys taken only when they are numbers.
void ReadPreferences(std::span<const uint8_t> bytes)
{
    plat::PropertyList::DictionaryFromBytes(bytes);
    std::string path = ScratchFolder() + "/com.harvelt.pellionCfg.plist";
    WriteFile(path, bytes);
    if (auto preferences = plat::PropertyList::ReadDictionary(path)) {
        for (const char* key : { "writeLogFile", "allowAlphaNumericPIN" }) {
            auto entry = preferences->Find(key);
            if (entry && entry->IsNumber())
                (void)entry->BoolValue();
        }
    }
}

// The bytes as the German catalog of the domain "Common", then the lookups
// the common texts make: plain, non-ASCII, a format, the empty text.
void LookUpInCatalog(std::span<const uint8_t> bytes)
{
    static const std::string catalog = [] {
        std::string folder = ScratchFolder() + "/usr/local/share/Locale/de/LC_MESSAGES";
        std::filesystem::create_directories(folder);
        return folder + "/Common.mo";
    }();
    WriteFile(catalog, bytes);
    auto localizer = MACC_Localizer::WithDomain("Common");
    for (const char* text : { "Cancel", "Invalid Input", "Gr\xc3\xbc\xc3\x9f" "e", "%@ (%i)", "" })
        (void)localizer->localizeStr(text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("LANGUAGE", "de_DE", 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    plat::FileSystemRoot::SetForTesting(ScratchFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    ReadPreferences(bytes);
    LookUpInCatalog(bytes);
    return 0;
}
