// Loads the FFmpeg and SDL libraries at run time and fills their function tables.
#pragma once

#include <array>
#include <initializer_list>
#include <string>

namespace kestrel {

// In load order: every library comes after the libraries it depends on, so a dependency found in
// the library folder is the one the later libraries bind to.
enum class TLibraries {
    LibAVUtil,
    LibSwResample,
    LibSwScale,
    LibAVCodec,
    LibAVFormat,
    LibAVFilter,
    LibSDL,
};

inline constexpr std::size_t kLibraryCount = 7;

// A set of libraries; the order of the list does not matter.
using TLibrarySet = std::initializer_list<TLibraries>;

// What the engine, the probe and the player load.
inline constexpr TLibrarySet kEngineLibraries{TLibraries::LibAVUtil,   TLibraries::LibSwResample,
                                              TLibraries::LibSwScale,  TLibraries::LibAVCodec,
                                              TLibraries::LibAVFormat, TLibraries::LibAVFilter};
inline constexpr TLibrarySet kPlayerLibraries{
    TLibraries::LibAVUtil,   TLibraries::LibSwResample, TLibraries::LibSwScale,
    TLibraries::LibAVCodec,  TLibraries::LibAVFormat,   TLibraries::LibAVFilter,
    TLibraries::LibSDL};

// The process-wide loader. Libraries are looked for in the library folder first (when one is
// set and the file is there), else through the system's search. Loading and unloading happen on
// the main thread, before and after conversions; nothing else locks the tables.
class TLibraryLoader {
public:
    TLibraryLoader();
    TLibraryLoader(const TLibraryLoader&) = delete;
    TLibraryLoader& operator=(const TLibraryLoader&) = delete;
    ~TLibraryLoader();

    void SetLibraryPath(std::string path);
    const std::string& LibraryPath() const { return m_path; }
    const std::string& LastError() const { return m_lastError; }

    // "lib" + base name + ".so." + major, such as libavcodec.so.59 and libSDL2-2.0.so.0.
    static std::string LibFileName(TLibraries lib);

    bool LoadLib(TLibraries lib);
    // In load order; at the first failure every library of the set is unloaded again.
    bool LoadLibs(TLibrarySet libs);
    bool IsLibLoaded(TLibraries lib) const;
    bool AreLibsLoaded(TLibrarySet libs) const;
    void UnloadLib(TLibraries lib);
    void UnloadLibs(TLibrarySet libs);

    // Whether loading libavutil connects the libraries' log output to TEngineLogger (default on).
    void SetInstallLogCallback(bool install) { m_installLogCallback = install; }

private:
    struct Status {
        void* handle = nullptr;
        bool resolved = false;
    };

    void* openModule(TLibraries lib);

    std::string m_path;
    std::string m_lastError;
    std::array<Status, kLibraryCount> m_status{};
    bool m_installLogCallback = true;
};

TLibraryLoader& LibraryLoader();

} // namespace kestrel
