// The binding of the DVD plug-in library and the "opendvd:" input it makes readable.
#include "DVDPlugIn.h"

#include "TitleStreams.h"
#include "common/TextUtil.h"
#include "engine/media/EngineException.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaIO.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace kestrel {
namespace {

// The one plug-in's shared state: the library handle, whether loading finished, the last load
// failure and one pointer per export. loaded turns true only once every pointer is bound; a failed
// bind resets the whole record.
struct TPlugIn {
    void* handle = nullptr;
    bool loaded = false;
    std::string lastError;
    TDVDInitialize initialize = nullptr;
    TDVDEnumTitle enumTitle = nullptr;
    TDVDGetTitle getTitle = nullptr;
    TDVDSetParam setParam = nullptr;
    TDVDGetLibVersion getLibVersion = nullptr;
    TDVDSetChapters setChapters = nullptr;
    TDVDStreamOpen streamOpen = nullptr;
    TDVDStreamOpenTitle streamOpenTitle = nullptr;
    TDVDStreamOpenTracks streamOpenTracks = nullptr;
    TDVDStreamDescribe streamDescribe = nullptr;
    TDVDStreamRead streamRead = nullptr;
    TDVDStreamSeek streamSeek = nullptr;
    TDVDStreamSize streamSize = nullptr;
    TDVDStreamClose streamClose = nullptr;
    TDVDLastMessage lastMessage = nullptr;
    TDVDGetPalette getPalette = nullptr;
    TDVDGetTitlePalette getTitlePalette = nullptr;
    TDVDGetChapterLengths getChapterLengths = nullptr;
    TDVDSetLogCallback setLogCallback = nullptr;
};

TPlugIn& plugIn() {
    static TPlugIn instance;
    return instance;
}

template <class Pointer>
void bind(void* handle, const char* name, Pointer& slot) {
    ::dlerror();
    void* address = ::dlsym(handle, name);
    if (address == nullptr) {
        const char* text = ::dlerror();
        throw EngineException(StrFormat("Load function %s@%s error: %s", name, kDVDPlugInFile,
                                        text != nullptr ? text : "symbol not found"));
    }
    slot = reinterpret_cast<Pointer>(address);
}

void requireLoaded() {
    if (!plugIn().loaded) {
        throw EngineException("DVD plug-in library is not loaded.");
    }
}

void logFromPlugIn(int level, const char* line) {
    // The plug-in's levels 0 to 3 in order (information, error, warning, debug). A level outside
    // that range is logged as information, so level 2 gives llWarning and level 7 gives llInfo.
    static constexpr TLogLevel kLevels[] = {TLogLevel::llInfo, TLogLevel::llError,
                                            TLogLevel::llWarning, TLogLevel::llDebug};
    TEngineLogger::GlobalLogger().Log(nullptr, kLevels[level >= 0 && level < 4 ? level : 0],
                                      std::string("dvddec: ") + line);
}

// Writes a title input and, with %n added, reads one back, so both stay in step; the masks are
// hex. Title 2, audio 128, subtitle 32, chapters 1 to 3 and masks 3 and 1 give "[title=2 audio=128
// subtitle=32 chapters=1-3 tracks=3-1]".
constexpr char kChoiceFormat[] = "[title=%d audio=%d subtitle=%d chapters=%d-%d tracks=%x-%x]";

// Only the title and the two stream ids come from the choice; the other fields always get the same
// constants.
TDVDParam paramOf(const TDVDTitleChoice& choice) {
    return TDVDParam{choice.TitleIndex, 0, 1, choice.AudioStreamId, choice.SubtitleStreamId, 2, 0};
}

// Joins the 16 colours with commas, six hex digits each, with the top byte dropped: 0x00FF8000
// becomes "ff8000".
std::string paletteText(const std::uint32_t (&colours)[16]) {
    std::string text;
    for (std::uint32_t colour : colours) {
        text += StrFormat("%s%06x", text.empty() ? "" : ",", colour & 0xFFFFFF);
    }
    return text;
}

// The chosen title read through the plug-in: the name's own choice, or the last DVDSetParam's.
class TDVDStream : public TCustomStream {
public:
    // The prefix is put back because ParseDVDTitleInput only accepts names that start with it. A
    // parsed name opens its own title, streams and chapters. Any other name is the root itself and
    // opens what DVDSetParam and DVDSetChapters last chose.
    explicit TDVDStream(const std::string& name) {
        std::string root = name;
        TDVDTitleChoice choice;
        if (ParseDVDTitleInput(kOpenDVDPrefix + name, root, choice)) {
            const TDVDParam param = paramOf(choice);
            const TDVDTrackSet tracks{choice.AudioMask, choice.SubtitleMask};
            m_stream = plugIn().streamOpenTracks(root.c_str(), &param, choice.ChapterFrom,
                                                 choice.ChapterTo, &tracks);
            // The mask plus the single chosen stream's bit, so Describe can add either one if the
            // demuxer has not met it; subtitle 0x22 sets bit 2.
            m_keptSubtitles = choice.SubtitleMask;
            if (choice.SubtitleStreamId >= 0x20 && choice.SubtitleStreamId <= 0x3F) {
                m_keptSubtitles |= 1u << (choice.SubtitleStreamId - 0x20);
            }
        } else {
            m_stream = plugIn().streamOpen(root.c_str());
        }
        if (m_stream == nullptr) {
            throw EngineException(root + ": " + DVDLastMessage());
        }
    }
    // The destructor closes the plug-in stream, so a copy would close it twice.
    TDVDStream(const TDVDStream&) = delete;
    TDVDStream& operator=(const TDVDStream&) = delete;
    ~TDVDStream() override { plugIn().streamClose(m_stream); }
    int Read(std::uint8_t* buffer, int size) override {
        const int n = plugIn().streamRead(m_stream, buffer, size);
        // Plug-in failures become FFmpeg error codes; 0 and byte counts pass through unchanged.
        return n < 0 ? AVERROR(EIO) : n;
    }
    int Write(const std::uint8_t*, int) override { return AVERROR(EPERM); }
    std::int64_t Seek(std::int64_t offset, int whence) override {
        const std::int64_t position = plugIn().streamSeek(m_stream, offset, whence);
        return position < 0 ? AVERROR(EINVAL) : position;
    }
    std::int64_t Size() override { return plugIn().streamSize(m_stream); }
    // When the plug-in cannot fill the record, the streams stay as the demuxer found them.
    void Describe(AVFormatContext* context) override {
        TDVDStreamInfo info{};
        if (plugIn().streamDescribe(m_stream, &info) != 0) {
            DescribeTitleStreams(context, info, m_keptSubtitles);
        }
    }

private:
    void* m_stream = nullptr;
    std::uint32_t m_keptSubtitles = 0;
};

} // namespace

bool LoadDVDPlugIn(const std::string& folder, const std::string& init) {
    TPlugIn& p = plugIn();
    if (p.loaded) {
        return true;
    }
    // An empty folder leaves the bare file name for the system's library search. A trailing slash
    // is not doubled, so "/opt/dvd" and "/opt/dvd/" both give "/opt/dvd/libdvddec.so".
    const std::string path =
        folder.empty() ? kDVDPlugInFile
                       : (folder.back() == '/' ? folder : folder + "/") + kDVDPlugInFile;
    // A handle left open by an earlier call whose initialisation was refused is reused rather than
    // opened again.
    if (p.handle == nullptr) {
        p.handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (p.handle == nullptr) {
            const char* text = ::dlerror();
            p.lastError = StrFormat("Load library %s error: %s", path.c_str(),
                                    text != nullptr ? text : "unknown error");
            return false;
        }
    }
    try {
        // Bound and called before the other exports. When it refuses, the handle stays open and
        // loaded stays false, so a later call retries it.
        bind(p.handle, "DVDInitialize", p.initialize);
        if (p.initialize(init.c_str()) == 0) {
            p.lastError = "The DVD plug-in refused to start.";
            return false;
        }
        bind(p.handle, "DVDEnumTitle", p.enumTitle);
        bind(p.handle, "DVDGetTitle", p.getTitle);
        bind(p.handle, "DVDSetParam", p.setParam);
        bind(p.handle, "DVDGetLibVersion", p.getLibVersion);
        bind(p.handle, "DVDSetChapters", p.setChapters);
        bind(p.handle, "DVDStreamOpen", p.streamOpen);
        bind(p.handle, "DVDStreamOpenTitle", p.streamOpenTitle);
        bind(p.handle, "DVDStreamOpenTracks", p.streamOpenTracks);
        bind(p.handle, "DVDStreamDescribe", p.streamDescribe);
        bind(p.handle, "DVDStreamRead", p.streamRead);
        bind(p.handle, "DVDStreamSeek", p.streamSeek);
        bind(p.handle, "DVDStreamSize", p.streamSize);
        bind(p.handle, "DVDStreamClose", p.streamClose);
        bind(p.handle, "DVDLastMessage", p.lastMessage);
        bind(p.handle, "DVDGetPalette", p.getPalette);
        bind(p.handle, "DVDGetTitlePalette", p.getTitlePalette);
        bind(p.handle, "DVDGetChapterLengths", p.getChapterLengths);
        bind(p.handle, "DVDSetLogCallback", p.setLogCallback);
    } catch (const EngineException& error) {
        p.lastError = error.what();
        ::dlclose(p.handle);
        // Resetting clears every field, the handle and lastError included, so the message is
        // stored again and the next call opens the library afresh.
        p = TPlugIn{};
        p.lastError = error.what();
        return false;
    }
    p.setLogCallback(logFromPlugIn);
    p.loaded = true;
    // Registered only once, because later calls return at the loaded check above. Each opened
    // input gets its own TDVDStream, and asking to write throws.
    RegisterStreamPrefix(kOpenDVDPrefix, [](const std::string& root, bool write) {
        if (write) {
            throw EngineException(root + ": a DVD cannot be written");
        }
        return std::make_unique<TDVDStream>(root);
    });
    return true;
}

bool DVDPlugInLoaded() {
    return plugIn().handle != nullptr && plugIn().loaded;
}

const std::string& DVDLastError() {
    return plugIn().lastError;
}

int DVDEnumTitle(const std::string& root) {
    requireLoaded();
    return plugIn().enumTitle(root.c_str());
}

bool DVDGetTitle(int index, TDVDTitleInfo& info) {
    requireLoaded();
    std::memset(&info, 0, sizeof info);
    return plugIn().getTitle(index, &info) != 0;
}

void DVDSetParam(const TDVDParam& param) {
    requireLoaded();
    TDVDParam copy = param;
    plugIn().setParam(&copy);
}

void DVDSetChapters(int from, int to) {
    requireLoaded();
    plugIn().setChapters(from, to);
}

std::vector<double> DVDChapterLengths(int index) {
    requireLoaded();
    // Starts with 128 slots. The export returns the title's chapter count; if that exceeds the
    // slots, a second call with room for all of them fills the rest. With 150 chapters, the first
    // call returns 150 and the vector grows to 150 and is filled again. The clamp turns a negative
    // count into an empty result.
    std::vector<double> seconds(128);
    int count = plugIn().getChapterLengths(index, seconds.data(), static_cast<int>(seconds.size()));
    if (count > static_cast<int>(seconds.size())) {
        seconds.resize(static_cast<std::size_t>(count));
        count = plugIn().getChapterLengths(index, seconds.data(), count);
    }
    seconds.resize(
        static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(seconds.size()))));
    return seconds;
}

std::string DVDSubtitlePalette() {
    requireLoaded();
    std::uint32_t colours[16] = {};
    if (plugIn().getPalette(colours) == 0) {
        return {};
    }
    return paletteText(colours);
}

std::string DVDTitlePalette(int index) {
    requireLoaded();
    std::uint32_t colours[16] = {};
    if (plugIn().getTitlePalette(index, colours) == 0) {
        return {};
    }
    return paletteText(colours);
}

std::string DVDTitleInput(const std::string& root, const TDVDTitleChoice& choice) {
    return kOpenDVDPrefix +
           StrFormat(kChoiceFormat, choice.TitleIndex, choice.AudioStreamId,
                     choice.SubtitleStreamId, choice.ChapterFrom, choice.ChapterTo,
                     choice.AudioMask, choice.SubtitleMask) +
           root;
}

bool ParseDVDTitleInput(const std::string& name, std::string& root, TDVDTitleChoice& choice) {
    const std::size_t prefix = std::strlen(kOpenDVDPrefix);
    if (name.compare(0, prefix, kOpenDVDPrefix) != 0) {
        return false;
    }
    TDVDTitleChoice read;
    int end = -1;
    const std::string format = std::string(kChoiceFormat) + "%n";
    // %n is not counted in sscanf's result. end stays -1 when the "]" after the masks does not
    // match, so a name with all seven values but no closing bracket is refused. "opendvd:[title=0
    // audio=128 subtitle=0 chapters=0-0 tracks=0-0]/mnt/dvd" gives the root "/mnt/dvd".
    if (std::sscanf(name.c_str() + prefix, format.c_str(), &read.TitleIndex, &read.AudioStreamId,
                    &read.SubtitleStreamId, &read.ChapterFrom, &read.ChapterTo, &read.AudioMask,
                    &read.SubtitleMask, &end) != 7 ||
        end < 0) {
        return false;
    }
    choice = read;
    root = name.substr(prefix + static_cast<std::size_t>(end));
    return true;
}

std::uint32_t AudioTrackMask(const std::vector<int>& streamIds) {
    std::uint32_t mask = 0;
    for (int id : streamIds) {
        // Ids 0x80 to 0xDF keep their low three bits, so 0x81 and 0xA1 both set bit 1; other ids
        // add nothing.
        if (id >= 0x80 && id <= 0xDF) {
            mask |= 1u << (id & 7);
        }
    }
    return mask;
}

std::uint32_t SubtitleTrackMask(const std::vector<int>& streamIds) {
    std::uint32_t mask = 0;
    for (int id : streamIds) {
        // Subpicture ids 0x20 to 0x3F map to bits 0 to 31, so 0x3F sets bit 31.
        if (id >= 0x20 && id <= 0x3F) {
            mask |= 1u << (id - 0x20);
        }
    }
    return mask;
}

std::string DVDLastMessage() {
    return plugIn().loaded ? plugIn().lastMessage() : std::string();
}

std::string DVDStreamTypeName(int code) {
    static constexpr const char* kNames[] = {"MPEG-1", "MPEG-2", "MPA", "AC3", "DTS", "LPCM",
                                             "SUB"};
    // Codes 1 to 7 index the names from 1, so 4 gives "AC3"; any other code gives "Unknown".
    return code >= 1 && code <= 7 ? kNames[code - 1] : "Unknown";
}

} // namespace kestrel
