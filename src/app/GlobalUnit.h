// The process-wide paths and product texts, and the folder, user-name and version helpers.
#pragma once

#include "app/Version.h"

#include <string>
#include <string_view>

namespace kestrel {

class IniFile;

// " " + major + "." + minor, release and build run together + " ": 3.6.0.0 gives " 3.600 ".
std::string FormatVersionText(const FileVersion& version);

// One object for the whole process, created at start-up on the UI thread and read from there.
// The settings folder is $KESTREL_CONFIG_DIR, else $XDG_CONFIG_HOME/kestrel, else
// ~/.config/kestrel; the shipped data folder is $KESTREL_DATA_DIR, else <exe>/../share/kestrel,
// else the build tree's copy.
class TGlobalObject {
public:
    TGlobalObject();

    const std::string& SettingsFile() const { return m_settingsFile; }
    const std::string& FormatFile() const { return m_formatFile; }
    const std::string& ProductName() const { return m_productName; }
    const std::string& ProductVersion() const { return m_productVersion; }
    const std::string& WebSiteUrl() const { return m_webSiteUrl; }
    const std::string& HelpUrl() const { return m_helpUrl; }
    const std::string& SettingsFolder() const { return m_settingsFolder; }
    const std::string& DataFolder() const { return m_dataFolder; }

    // The two file setters keep only texts longer than 3 characters, the others only non-empty
    // texts; anything else leaves the field as it was.
    void SetSettingsFile(std::string value);
    void SetFormatFile(std::string value);
    void SetProductName(std::string value);
    void SetProductVersion(std::string value);
    void SetWebSiteUrl(std::string value);
    void SetHelpUrl(std::string value);

    // At the first start there is no settings file yet: the shipped kestrel-default.ini becomes
    // it, so the current profile and every profile's choices start consistent. An existing file
    // is never touched. False when the folder or the copy could not be made.
    bool InstallDefaultSettings() const;
    // The shipped settings a first start copies (the data folder's kestrel-default.ini).
    std::string ShippedSettingsFile() const;

    // Reads "OutPutDir" or "SnapOutPutDir"; a folder that cannot be written to (also a missing
    // one) is replaced by DefaultFolder(), which is written back at once. Throws IniWriteError.
    std::string ReadWritableFolder(const char* key) const;

    static bool CanWriteToFolder(const std::string& folder);
    static std::string GetLoginName();
    static std::string RightStr(std::string_view text, std::size_t count);
    static std::string GetVersionText();
    // The home folder + "/kestrel": default and fallback of the output and snapshot folders.
    static std::string DefaultFolder();

private:
    std::string m_settingsFile;
    std::string m_formatFile;
    std::string m_productName;
    std::string m_productVersion;
    std::string m_webSiteUrl;
    std::string m_helpUrl;
    std::string m_settingsFolder;
    std::string m_dataFolder;
};

// The one instance, set by whoever creates it (the main window or the command-line tool).
TGlobalObject* GlobalObject();
void SetGlobalObject(TGlobalObject* object);

} // namespace kestrel
