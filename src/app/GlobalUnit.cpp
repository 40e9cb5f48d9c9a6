// The process-wide paths and product texts, and the folder, user-name and version helpers.
#include "GlobalUnit.h"

#include "Platform.h"
#include "SettingsKeys.h"
#include "common/FileAccess.h"
#include "common/IniFile.h"

#include <atomic>

namespace kestrel {
namespace {

constexpr char kSettingsFileName[] = "kestrel.ini";
constexpr char kFormatFileName[] = "kestrelformat.ini";
constexpr char kDefaultSettingsFileName[] = "kestrel-default.ini";

// The pointer is atomic, so it is read whole. It starts null, so GlobalObject returns null until
// SetGlobalObject runs.
std::atomic<TGlobalObject*> g_globalObject{nullptr};

// A slash is added only to a non-empty folder without one. "" stays "", so a name appended to it
// stays bare; "/tmp" gives "/tmp/"; "/tmp/" is kept as it is.
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// An empty variable counts as unset. KESTREL_CONFIG_DIR is returned as given. XDG_CONFIG_HOME=/x
// gives /x/kestrel. Without a home folder the result is empty.
std::string resolveSettingsFolder() {
    if (auto dir = GetEnvironment("KESTREL_CONFIG_DIR"); dir && !dir->empty()) {
        return *dir;
    }
    if (auto dir = GetEnvironment("XDG_CONFIG_HOME"); dir && !dir->empty()) {
        return withSlash(*dir) + "kestrel";
    }
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : withSlash(home) + ".config/kestrel";
}

// Any state of kestrelformat.ini other than Missing counts as present. Only the installed folder
// is tested; the environment folder and the build tree's folder are taken unchecked.
std::string resolveDataFolder() {
    const auto holdsProfiles = [](const std::string& folder) {
        return GetFileState(withSlash(folder) + kFormatFileName) != FileState::Missing;
    };
    if (auto dir = GetEnvironment("KESTREL_DATA_DIR"); dir && !dir->empty()) {
        return *dir;
    }
    const std::string installed = ExecutableFolder() + "/../share/kestrel";
    if (holdsProfiles(installed)) {
        return installed;
    }
    return KESTREL_BUILD_DATA_DIR;
}

} // namespace

std::string FormatVersionText(const FileVersion& version) {
    return " " + std::to_string(version.major) + "." + std::to_string(version.minor) +
           std::to_string(version.release) + std::to_string(version.build) + " ";
}

TGlobalObject::TGlobalObject()
    : m_productName("Kestrel"), m_productVersion(GetVersionText()),
      m_webSiteUrl("https://kestrel.example.org/"), m_helpUrl("https://kestrel.example.org/help/"),
      m_settingsFolder(resolveSettingsFolder()), m_dataFolder(resolveDataFolder()) {
    // Without a settings folder the names stay bare and resolve against the current folder.
    m_settingsFile = withSlash(m_settingsFolder) + kSettingsFileName;
    m_formatFile = withSlash(m_dataFolder) + kFormatFileName;
}

void TGlobalObject::SetSettingsFile(std::string value) {
    if (value.size() > 3) {
        m_settingsFile = std::move(value);
    }
}

void TGlobalObject::SetFormatFile(std::string value) {
    if (value.size() > 3) {
        m_formatFile = std::move(value);
    }
}

void TGlobalObject::SetProductName(std::string value) {
    if (!value.empty()) {
        m_productName = std::move(value);
    }
}

void TGlobalObject::SetProductVersion(std::string value) {
    if (!value.empty()) {
        m_productVersion = std::move(value);
    }
}

void TGlobalObject::SetWebSiteUrl(std::string value) {
    if (!value.empty()) {
        m_webSiteUrl = std::move(value);
    }
}

void TGlobalObject::SetHelpUrl(std::string value) {
    if (!value.empty()) {
        m_helpUrl = std::move(value);
    }
}

std::string TGlobalObject::ShippedSettingsFile() const {
    return withSlash(m_dataFolder) + kDefaultSettingsFileName;
}

bool TGlobalObject::InstallDefaultSettings() const {
    // A write killed half-way leaves a full copy of the settings beside them; ten minutes is far
    // longer than any write in progress takes.
    RemoveStaleTemporaries(m_settingsFile, 600);
    // This check comes after the clean-up of temporaries, so only the settings file itself decides
    // whether the install is needed.
    if (GetFileState(m_settingsFile) != FileState::Missing) {
        return true;
    }
    // An empty settings folder means the bare name in the current folder, so no folder is created.
    if (!m_settingsFolder.empty() && !CreateFolders(m_settingsFolder)) {
        return false;
    }
    // A failed copy still counts as success when the settings file exists by that time.
    return CopyFileNew(withSlash(m_dataFolder) + kDefaultSettingsFileName, m_settingsFile) ||
           GetFileState(m_settingsFile) != FileState::Missing;
}

// The default passed to the read is DefaultFolder, so a missing key gives the default. A
// replacement folder is written back without a check of its own.
std::string TGlobalObject::ReadWritableFolder(const char* key) const {
    IniFile ini(m_settingsFile);
    std::string folder = ini.readString(settings::kSection, key, DefaultFolder());
    if (!CanWriteToFolder(folder)) {
        folder = DefaultFolder();
        ini.writeString(settings::kSection, key, folder);
    }
    return folder;
}

bool TGlobalObject::CanWriteToFolder(const std::string& folder) {
    return CanCreateFileIn(folder);
}

std::string TGlobalObject::GetLoginName() {
    return LoginName();
}

// Example: "abcdef" with count 2 gives "ef".
std::string TGlobalObject::RightStr(std::string_view text, std::size_t count) {
    return std::string(count >= text.size() ? text : text.substr(text.size() - count));
}

std::string TGlobalObject::GetVersionText() {
    return FormatVersionText(kBuildVersion);
}

// An empty home folder gives the relative name "kestrel".
std::string TGlobalObject::DefaultFolder() {
    return withSlash(HomeFolder()) + "kestrel";
}

TGlobalObject* GlobalObject() {
    return g_globalObject.load();
}

void SetGlobalObject(TGlobalObject* object) {
    g_globalObject.store(object);
}

} // namespace kestrel
