#pragma once

/// The two switches of the preference file
/// "/Library/Preferences/com.harvelt.pellionCfg.plist", read once per process.
class MACC_Config {
public:
    MACC_Config() = delete;

    /// Reads the file at `path` (UTF-8), or the default file when null, if no
    /// load has happened in this process yet; otherwise does nothing.
    static void Load(const char* path);
    static void Load();

    /// The agent also writes its log lines to a file. Default NO.
    static bool WriteLogFile();
    /// PIN fields accept any characters; when NO, digits only. Default YES.
    static bool AllowAlphaNumericPIN();
};
