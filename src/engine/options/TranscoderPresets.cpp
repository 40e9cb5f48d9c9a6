// Built-in libx264 presets and preset files.
#include "common/FileAccess.h"
#include "common/TextUtil.h"
#include "engine/component/Transcoder.h"
#include "engine/media/EngineException.h"

#include <array>
#include <utility>

namespace kestrel {
namespace {

// Option names as today's libx264 wrapper takes them. Deblocking ("flags=+loop" once) is on by
// default and needs no line.
constexpr char kDefault[] =
    "coder=1\ncmp=+chroma\npartitions=i8x8,i4x4,p8x8,b8x8\nme_method=hex\nsubq=7\n"
    "me_range=16\ng=250\nkeyint_min=25\nsc_threshold=40\ni_qfactor=0.71\nb_strategy=1\n"
    "qcomp=0.6\nqmin=10\nqmax=51\nqdiff=4\nbf=3\nrefs=3\ndirect-pred=1\ntrellis=1\n"
    "mixed-refs=1\nweightb=1\n8x8dct=1\nfast-pskip=1\nwpredp=2";

// The shared body of the PSP and PS3 presets; the two differ only in the lines appended below (the
// PSP adds b=1250000 and a 1500000 maxrate, the PS3 only a 3500000 maxrate), and the macro is
// undefined right after so it goes no further than these two definitions.
#define KESTREL_PSP_COMMON                                                                         \
    "coder=1\nlevel=30\ncmp=+chroma\npartitions=i4x4,i8x8,p8x8,b8x8\nme_method=umh\nsubq=7\n"     \
    "me_range=16\ng=250\nkeyint_min=25\nsc_threshold=40\ni_qfactor=0.71\nb_strategy=1\n"       \
    "qcomp=0.6\nqmin=10\nqmax=51\nqdiff=4\nbf=3\nrefs=1\ndirect-pred=1\ntrellis=2\n"           \
    "bufsize=4000000\nbt=256000\n"

constexpr char kPsp[] = KESTREL_PSP_COMMON "b=1250000\nmaxrate=1500000";
constexpr char kPs3[] = KESTREL_PSP_COMMON "maxrate=3500000";
#undef KESTREL_PSP_COMMON

// The iPod plays the Baseline profile only: "profile=baseline" keeps B-frames and 8x8
// transforms out whatever else is set.
constexpr char kIpod[] =
    "coder=0\nlevel=30\ncmp=+chroma\npartitions=i4x4,i8x8,p8x8\nme_method=umh\nsubq=7\n"
    "me_range=16\ng=250\nkeyint_min=25\nsc_threshold=40\ni_qfactor=0.71\nb_strategy=1\n"
    "qcomp=0.6\nqmin=10\nqmax=51\nqdiff=4\nrefs=1\ndirect-pred=1\ntrellis=2\nb=1000000\n"
    "maxrate=1250000\nbufsize=4000000\nbt=256000\nprofile=baseline";

// Built-in presets by name; the 40 in the type equals the number of entries listed. Several names
// share a text: "libx264-mp4" uses the PSP text, "hq" and "slow" both give "preset=slow", and
// "normal" and "medium" both give "preset=medium".
constexpr std::array<std::pair<const char*, const char*>, 40> kPresets{{
    {"libx264-baseline", "coder=0\nbf=0\nweightb=0\n8x8dct=0\nwpredp=0"},
    {"libx264-default", kDefault},
    {"libx264-fast", "preset=fast"},
    {"libx264-fast_firstpass", "preset=fast\nfastfirstpass=1"},
    {"libx264-faster", "preset=faster"},
    {"libx264-faster_firstpass", "preset=faster\nfastfirstpass=1"},
    {"libx264-fastfirstpass", "preset=fast\nfastfirstpass=1"},
    {"libx264-hq", "preset=slow"},
    {"libx264-ipod320", "profile=baseline\nlevel=13\nmaxrate=768000\nbufsize=3000000"},
    {"libx264-ipod640", "profile=baseline\nlevel=30\nmaxrate=10000000\nbufsize=10000000"},
    {"libx264-lossless_fast", "preset=fast\nqp=0"},
    {"libx264-lossless_max", "preset=placebo\nqp=0"},
    {"libx264-lossless_medium", "preset=medium\nqp=0"},
    {"libx264-lossless_slow", "preset=slow\nqp=0"},
    {"libx264-lossless_slower", "preset=slower\nqp=0"},
    {"libx264-lossless_ultrafast", "preset=ultrafast\nqp=0"},
    {"libx264-main", "8x8dct=0"},
    {"libx264-max", "preset=placebo"},
    {"libx264-medium", "preset=medium"},
    {"libx264-medium_firstpass", "preset=medium\nfastfirstpass=1"},
    {"libx264-normal", "preset=medium"},
    {"libx264-placebo", "preset=placebo"},
    {"libx264-placebo_firstpass", "preset=placebo\nfastfirstpass=1"},
    {"libx264-slow", "preset=slow"},
    {"libx264-slow_firstpass", "preset=slow\nfastfirstpass=1"},
    {"libx264-slower", "preset=slower"},
    {"libx264-slower_firstpass", "preset=slower\nfastfirstpass=1"},
    {"libx264-slowfirstpass", "preset=slow\nfastfirstpass=1"},
    {"libx264-superfast", "preset=superfast"},
    {"libx264-superfast_firstpass", "preset=superfast\nfastfirstpass=1"},
    {"libx264-ultrafast", "preset=ultrafast"},
    {"libx264-ultrafast_firstpass", "preset=ultrafast\nfastfirstpass=1"},
    {"libx264-veryfast", "preset=veryfast"},
    {"libx264-veryfast_firstpass", "preset=veryfast\nfastfirstpass=1"},
    {"libx264-veryslow", "preset=veryslow"},
    {"libx264-veryslow_firstpass", "preset=veryslow\nfastfirstpass=1"},
    {"libx264-psp", kPsp},
    {"libx264-ps3", kPs3},
    {"libx264-ipod", kIpod},
    {"libx264-mp4", kPsp},
}};

} // namespace

// Linear, case-insensitive search of the table, returning the first match; for example
// "LIBX264-Fast" yields "preset=fast". The text points into static storage and stays valid for the
// whole program; nullptr means no built-in preset of that name.
const char* BuiltInPreset(std::string_view name) {
    for (const auto& [presetName, text] : kPresets) {
        if (EqualsNoCase(name, presetName)) {
            return text;
        }
    }
    return nullptr;
}

// Finds a preset's text and applies it. For "fpre" the value is always a file path; for any other
// kind the value is tried as a built-in name, then as "<codec>-<value>", and only then as a file
// path. An empty kind or value does nothing.
void TCustomTranscoder::ApplyPreset(const std::string& kind, const std::string& value) {
    if (kind.empty() || value.empty()) {
        return;
    }
    std::string presetName = value;
    const char* builtIn = nullptr;
    if (kind != "fpre") {
        builtIn = BuiltInPreset(value);
        if (builtIn == nullptr) {
            std::string prefix;
            // Reads the codec name pending for the next stream of a kind, as set by earlier
            // options.
            const auto nameOf = [&](TMediaKind k) { return m_pending.Kind(k).CodecName; };
            if (kind == "vpre" && !nameOf(TMediaKind::Video).empty()) {
                prefix = nameOf(TMediaKind::Video);
            } else if (kind == "apre" && !nameOf(TMediaKind::Audio).empty()) {
                prefix = nameOf(TMediaKind::Audio);
            } else if (!nameOf(TMediaKind::Subtitle).empty()) {
                prefix = nameOf(TMediaKind::Subtitle);
            }
            if (!prefix.empty()) {
                // With a pending video codec "libx264", "vpre" "slow" composes "libx264-slow" and
                // gives "preset=slow"; presetName then carries the composed name, which later
                // error messages show.
                const std::string composed = prefix + "-" + value;
                builtIn = BuiltInPreset(composed);
                if (builtIn != nullptr) {
                    presetName = composed;
                }
            }
        }
    }
    std::string text;
    if (builtIn != nullptr) {
        text = builtIn;
    } else {
        // The file is read from the value as given, not from the composed name; a missing file or
        // a failed read both end in the "not found" exception.
        const auto file = GetFileState(value) == FileState::Missing ? std::nullopt
                                                                    : ReadWholeFile(value);
        if (!file) {
            throw EngineException("Preset \"" + value + "\" not found");
        }
        text = *file;
    }
    applyPresetText(presetName, text);
}

// Applies preset text line by line. Each CR and each CRLF first becomes one LF, so
// "a=1\r\nb=2\rc=3" becomes "a=1\nb=2\nc=3".
void TCustomTranscoder::applyPresetText(const std::string& presetName, const std::string& text) {
    std::string normalised;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            normalised += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            normalised += text[i];
        }
    }
    std::size_t start = 0;
    // "<=" lets the final line be read even without a closing newline; text ending in '\n' yields
    // one empty last segment, which is skipped, and start then passes the end and stops the loop.
    while (start <= normalised.size()) {
        std::size_t end = normalised.find('\n', start);
        if (end == std::string::npos) {
            end = normalised.size();
        }
        const std::string line(TrimBlanks(std::string_view(normalised).substr(start, end - start)));
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        // Splits at the first '=', so "x264opts=a=1:b=2" gives key "x264opts" and value "a=1:b=2".
        // A line with no '=', or with an empty key or value, stops the preset with an error naming
        // it; lines before it stay applied.
        const std::size_t equals = line.find('=');
        const std::string key = equals == std::string::npos ? line : line.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
        if (key.empty() || value.empty()) {
            throw EngineException(StrFormat("%s: Invalid syntax: \"%s\"", presetName.c_str(),
                                            line.c_str()));
        }
        // Only the three codec keys are matched case-insensitively and go to SetCodecName; every
        // other key keeps its case and goes to SetGenericOption, whose refusal ends the preset
        // with an error.
        const std::string lowerKey = ToLowerAscii(key);
        if (lowerKey == "acodec") {
            SetCodecName(TMediaKind::Audio, value);
        } else if (lowerKey == "vcodec") {
            SetCodecName(TMediaKind::Video, value);
        } else if (lowerKey == "scodec") {
            SetCodecName(TMediaKind::Subtitle, value);
        } else if (!SetGenericOption(key, value)) {
            throw EngineException(
                StrFormat("%s: Invalid option or argument: \"%s\", parsed as \"%s\" = \"%s\"",
                          presetName.c_str(), line.c_str(), key.c_str(), value.c_str()));
        }
    }
}

} // namespace kestrel
