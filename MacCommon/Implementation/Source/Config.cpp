#include "MACC_Config.h"

#include "FileSystemRoot.h"
#include "PropertyList.h"

#include <atomic>
#include <mutex>
#include <string>

namespace {

constexpr const char* kDefaultPath = "/Library/Preferences/com.harvelt.pellionCfg.plist";

std::atomic<bool> writeLogFile { false };
std::atomic<bool> allowAlphaNumericPIN { true };
std::once_flag loadOnce;

// Only a number (boolean, integer or real) counts; anything else leaves the
// switch as it is, so a string "YES" is ignored.
void ApplyNumber(const plat::PropertyDictionary& preferences, const char* key,
                 std::atomic<bool>& target)
{
    auto entry = preferences.Find(key);
    if (!entry || !entry->IsNumber())
        return;
    target.store(entry->BoolValue());
}

void LoadFile(const std::string& path)
{
    auto preferences = plat::PropertyList::ReadDictionary(path);
    if (!preferences)
        return;
    ApplyNumber(*preferences, "writeLogFile", writeLogFile);
    ApplyNumber(*preferences, "allowAlphaNumericPIN", allowAlphaNumericPIN);
}

} // namespace

void MACC_Config::Load(const char* path)
{
    // A thread that calls while the first load runs waits for it; later
    // calls read nothing, whatever path they give.
    std::call_once(loadOnce, [path] {
        LoadFile(path ? std::string(path) : plat::FileSystemRoot::Resolve(kDefaultPath));
    });
}

void MACC_Config::Load()
{
    Load(nullptr);
}

bool MACC_Config::WriteLogFile()
{
    return writeLogFile.load();
}

bool MACC_Config::AllowAlphaNumericPIN()
{
    return allowAlphaNumericPIN.load();
}
