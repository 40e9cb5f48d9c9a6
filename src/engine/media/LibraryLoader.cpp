// Loads the FFmpeg and SDL libraries at run time and fills their function tables.
#include "LibraryLoader.h"

#include "EngineLogger.h"
#include "MediaApi.h"
#include "UnicodeProtocol.h"
#include "common/FileAccess.h"
#include "common/TextUtil.h"

#include <cfenv>
#include <dlfcn.h>
#include <link.h>
#include <stdexcept>

namespace kestrel {
namespace {

// Only this type is caught in LoadLib: a symbol that cannot be found becomes a false return with
// LastError set, while any other exception thrown there passes out of LoadLib.
class ResolveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// dlerror hands back the pending error once and clears it; it is null when none is pending, which
// is also the case when dlsym found a symbol whose value is null.
std::string lastDlError() {
    const char* text = ::dlerror();
    return text != nullptr ? text : "unknown error";
}

// Clearing dlerror first makes the text read after a failed lookup belong to this call. The slot
// is written only on success and takes its pointer type from the table field.
template <class Pointer>
void resolveFunction(void* handle, const char* name, const std::string& file, Pointer& slot) {
    ::dlerror();
    void* address = ::dlsym(handle, name);
    if (address == nullptr) {
        throw ResolveError(StrFormat("Load function %s@%s error: %s", name, file.c_str(),
                                     lastDlError().c_str()));
    }
    slot = reinterpret_cast<Pointer>(address);
}

// Same lookup for exported data: the address is the variable itself, so no call is involved.
template <class Type>
void resolveVariable(void* handle, const char* name, const std::string& file, Type*& slot) {
    ::dlerror();
    void* address = ::dlsym(handle, name);
    if (address == nullptr) {
        throw ResolveError(StrFormat("Load variable %s@%s error: %s", name, file.c_str(),
                                     lastDlError().c_str()));
    }
    slot = static_cast<Type*>(address);
}

#define KESTREL_RESOLVE_FUNCTION(name) resolveFunction(handle, #name, file, api.name);
#define KESTREL_RESOLVE_VARIABLE(name, type) resolveVariable(handle, #name, file, api.name);
// Resolving into a local Api means a throw from any name leaves av().member as it was; only a
// table whose every name resolved is copied in. clear_ puts back an all-null table.
#define KESTREL_DEFINE_LIBRARY(Api, member, LIST)                                                  \
    void resolve_##member(void* handle, const std::string& file) {                                \
        Api api;                                                                                   \
        LIST(KESTREL_RESOLVE_FUNCTION, KESTREL_RESOLVE_VARIABLE)                                   \
        av().member = api;                                                                         \
    }                                                                                              \
    void clear_##member() { av().member = Api{}; }

// Each line yields a resolve_ and clear_ pair for one MediaApi member; kItems below points at
// these pairs.
KESTREL_DEFINE_LIBRARY(AvUtilApi, util, KESTREL_AVUTIL_API)
KESTREL_DEFINE_LIBRARY(SwResampleApi, resample, KESTREL_SWRESAMPLE_API)
KESTREL_DEFINE_LIBRARY(SwScaleApi, scale, KESTREL_SWSCALE_API)
KESTREL_DEFINE_LIBRARY(AvCodecApi, codec, KESTREL_AVCODEC_API)
KESTREL_DEFINE_LIBRARY(AvFormatApi, format, KESTREL_AVFORMAT_API)
KESTREL_DEFINE_LIBRARY(AvFilterApi, filter, KESTREL_AVFILTER_API)
KESTREL_DEFINE_LIBRARY(SdlApi, sdl, KESTREL_SDL_API)

#undef KESTREL_DEFINE_LIBRARY
#undef KESTREL_RESOLVE_FUNCTION
#undef KESTREL_RESOLVE_VARIABLE

struct TLibraryItem {
    TLibraries lib;
    const char* baseName;
    // Taken from the headers the tables are typed from, so the file asked for has the same major
    // as those headers.
    int version; // shared-object major; -1 for none
    void (*resolve)(void* handle, const std::string& file);
    void (*clear)();
    // Called only after resolve succeeded, because it reads the table that resolve has just
    // filled.
    const char* (*buildText)(); // the FFmpeg release it was built from, when it says
};

// Indexed by enum value through item(), so entries must stay in TLibraries order:
// item(TLibraries::LibAVCodec) reads kItems[3]. The same order is walked forwards by LoadLibs and
// backwards when unloading.
const TLibraryItem kItems[kLibraryCount] = {
    {TLibraries::LibAVUtil, "avutil", LIBAVUTIL_VERSION_MAJOR, resolve_util, clear_util,
     nullptr},
    {TLibraries::LibSwResample, "swresample", LIBSWRESAMPLE_VERSION_MAJOR, resolve_resample,
     clear_resample, [] { return static_cast<const char*>(av().resample.swr_ffversion); }},
    {TLibraries::LibSwScale, "swscale", LIBSWSCALE_VERSION_MAJOR, resolve_scale, clear_scale,
     nullptr},
    {TLibraries::LibAVCodec, "avcodec", LIBAVCODEC_VERSION_MAJOR, resolve_codec, clear_codec,
     [] { return static_cast<const char*>(av().codec.av_codec_ffversion); }},
    {TLibraries::LibAVFormat, "avformat", LIBAVFORMAT_VERSION_MAJOR, resolve_format,
     clear_format, [] { return static_cast<const char*>(av().format.av_format_ffversion); }},
    {TLibraries::LibAVFilter, "avfilter", LIBAVFILTER_VERSION_MAJOR, resolve_filter,
     clear_filter, [] { return static_cast<const char*>(av().filter.av_filter_ffversion); }},
    // SDL2's shared object keeps major 0 for the whole 2.x series.
    {TLibraries::LibSDL, "SDL2-2.0", 0, resolve_sdl, clear_sdl, nullptr},
};

// No range check: lib must be one of the seven enumerators.
const TLibraryItem& item(TLibraries lib) {
    return kItems[static_cast<std::size_t>(lib)];
}

// The link map's name is the path the dynamic linker actually opened, which shows where a
// bare-name dlopen was found; the requested name is used when dlinfo fails or gives an empty name.
std::string loadedPath(void* handle, const std::string& fallback) {
    link_map* map = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr &&
        map->l_name[0] != '\0') {
        return map->l_name;
    }
    return fallback;
}

// LoadLibs and UnloadLibs walk kItems and ask this per entry, so a library listed twice is still
// loaded or unloaded once.
bool contains(TLibrarySet libs, TLibraries lib) {
    for (TLibraries each : libs) {
        if (each == lib) {
            return true;
        }
    }
    return false;
}

} // namespace

// Function-local static: built on first call with every slot null, and the same object for the
// rest of the process.
MediaApi& av() {
    static MediaApi tables;
    return tables;
}

// Runs once, on the first LibraryLoader() call; the floating-point environment it changes is that
// of the calling thread.
TLibraryLoader::TLibraryLoader() {
    // The libraries expect IEEE results (inf, nan) rather than traps from their arithmetic.
    ::fedisableexcept(FE_ALL_EXCEPT);
}

// Last to first, mirroring UnloadLibs; unloading a library that was never loaded does nothing.
TLibraryLoader::~TLibraryLoader() {
    for (std::size_t i = kLibraryCount; i-- > 0;) {
        UnloadLib(kItems[i].lib);
    }
}

void TLibraryLoader::SetLibraryPath(std::string path) {
    m_path = std::move(path);
}

// A negative version leaves the bare lib + name + .so; SDL's 0 still adds the suffix, giving
// libSDL2-2.0.so.0.
std::string TLibraryLoader::LibFileName(TLibraries lib) {
    const TLibraryItem& entry = item(lib);
    std::string name = std::string("lib") + entry.baseName + ".so";
    if (entry.version >= 0) {
        name += "." + std::to_string(entry.version);
    }
    return name;
}

// With m_path "/opt/k" the candidate is "/opt/k/" + file; an empty m_path skips the folder check
// and hands the bare name to dlopen, which then uses the system's search.
void* TLibraryLoader::openModule(TLibraries lib) {
    const std::string file = LibFileName(lib);
    const std::string folder = m_path.empty() || m_path.back() == '/' ? m_path : m_path + "/";
    const std::string fullPath = folder + file;
    // A copy in the library folder wins; the dynamic linker then binds the libraries loaded
    // after it to this one, since they ask for the same shared-object name.
    const bool inFolder = !m_path.empty() && GetFileState(fullPath) != FileState::Missing;
    // RTLD_NOW binds every symbol at open, so an unresolved dependency fails here rather than at a
    // later call.
    void* handle = ::dlopen(inFolder ? fullPath.c_str() : file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        m_lastError = StrFormat("Load library %s error: %s", fullPath.c_str(),
                                lastDlError().c_str());
    }
    return handle;
}

// Each step is skipped when already done: a kept handle is not reopened and a resolved table is
// not resolved again, but the log-callback and protocol steps at the end run on every successful
// call.
bool TLibraryLoader::LoadLib(TLibraries lib) {
    Status& status = m_status[static_cast<std::size_t>(lib)];
    const TLibraryItem& entry = item(lib);
    if (status.handle == nullptr) {
        status.handle = openModule(lib);
        if (status.handle == nullptr) {
            return false;
        }
    }
    if (!status.resolved) {
        try {
            entry.resolve(status.handle, LibFileName(lib));
            status.resolved = true;
            const char* build = entry.buildText != nullptr ? entry.buildText() : nullptr;
            TEngineLogger::GlobalLogger().LogFmt(
                nullptr, TLogLevel::llDebug, "Loaded %s%s%s",
                loadedPath(status.handle, LibFileName(lib)).c_str(),
                build != nullptr ? " from FFmpeg " : "", build != nullptr ? build : "");
        } catch (const ResolveError& error) {
            m_lastError = error.what();
        }
    }
    // Unloading after a failed resolve drops the handle, so the next LoadLib starts again from
    // dlopen.
    if (!status.resolved) {
        UnloadLib(lib);
        return false;
    }
    // Must follow resolution, since installing the callback needs the util table that was just
    // filled.
    if (lib == TLibraries::LibAVUtil && m_installLogCallback) {
        TEngineLogger::InstallLibraryCallback();
    }
    if (lib == TLibraries::LibAVFormat) {
        RegisterUnicodeProtocol();
    }
    return true;
}

// Walking kItems rather than libs loads dependencies first whatever order the set lists them in.
// On failure the whole set is unloaded, including members loaded before this call, and LastError
// still names the library that failed, since unloading does not touch it.
bool TLibraryLoader::LoadLibs(TLibrarySet libs) {
    if (libs.size() == 0) {
        throw std::invalid_argument("LoadLibs needs at least one library");
    }
    for (const TLibraryItem& entry : kItems) {
        if (contains(libs, entry.lib) && !LoadLib(entry.lib)) {
            UnloadLibs(libs);
            return false;
        }
    }
    return true;
}

// After a failed resolve the handle is already dropped, so both conditions hold together only for
// a fully resolved library.
bool TLibraryLoader::IsLibLoaded(TLibraries lib) const {
    const Status& status = m_status[static_cast<std::size_t>(lib)];
    return status.handle != nullptr && status.resolved;
}

bool TLibraryLoader::AreLibsLoaded(TLibrarySet libs) const {
    if (libs.size() == 0) {
        throw std::invalid_argument("AreLibsLoaded needs at least one library");
    }
    for (TLibraries lib : libs) {
        if (!IsLibLoaded(lib)) {
            return false;
        }
    }
    return true;
}

// Under AddressSanitizer the libraries stay mapped: memory that their globals still point to
// would otherwise be reported as leaked once they are gone.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepLibrariesMapped = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature; GCC's own macro was checked above.
constexpr bool kKeepLibrariesMapped = true;
#else
constexpr bool kKeepLibrariesMapped = false;
#endif
#else
constexpr bool kKeepLibrariesMapped = false;
#endif

// Clearing the table before dlclose leaves no slot pointing into unmapped code. The handle is
// forgotten even when kept mapped, and calling this twice is harmless.
void TLibraryLoader::UnloadLib(TLibraries lib) {
    Status& status = m_status[static_cast<std::size_t>(lib)];
    if (status.resolved) {
        item(lib).clear();
        status.resolved = false;
    }
    if (status.handle != nullptr) {
        if (!kKeepLibrariesMapped) {
            ::dlclose(status.handle);
        }
        status.handle = nullptr;
    }
}

// Example: {LibAVUtil, LibAVCodec} unloads avcodec first, then avutil, whatever the list order.
void TLibraryLoader::UnloadLibs(TLibrarySet libs) {
    if (libs.size() == 0) {
        throw std::invalid_argument("UnloadLibs needs at least one library");
    }
    // Dependants first, so nothing still refers to a library being closed.
    for (std::size_t i = kLibraryCount; i-- > 0;) {
        if (contains(libs, kItems[i].lib)) {
            UnloadLib(kItems[i].lib);
        }
    }
}

// Created on first call and destroyed at exit, when its destructor unloads every library.
TLibraryLoader& LibraryLoader() {
    static TLibraryLoader loader;
    return loader;
}

} // namespace kestrel
