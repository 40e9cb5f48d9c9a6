// The option names a task accepts, as one table: field rows and function rows.
#include "OptionTable.h"

#include "OptionHandlers.h"
#include "common/NumberText.h"
#include "common/TextUtil.h"
#include "engine/media/EngineException.h"
#include "engine/media/MediaApi.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace kestrel {
namespace {

using enum TValueKind;
using P = TPendingSettings;
using K = TKindSettings;
namespace rows = option_rows;

// Shorthand for the variant test, so that suits reads as a list of the pointer-to-member types
// each value kind accepts.
template <class T> constexpr bool holds(const TOptionTarget& target) {
    return std::holds_alternative<T>(target);
}

// Whether a value kind can be stored in the target; checked while the table is compiled.
constexpr bool suits(TValueKind kind, const TOptionTarget& target) {
    // Flag, Switch and Int are the only kinds that accept std::monostate, so they are the only
    // kinds an unused row can carry. Positive, Int64 and Duration each accept one settings-field
    // type.
    switch (kind) {
    case Flag:
    case Switch:
        return holds<TSettingsField<bool>>(target) || holds<TKindField<bool>>(target) ||
               holds<std::monostate>(target);
    // Int accepts 32-bit and 64-bit fields. applyRow's number lambda assigns the 32-bit read to
    // whichever of them the row names.
    case Int:
        return holds<TSettingsField<int>>(target) || holds<TSettingsField<std::int64_t>>(target) ||
               holds<TKindField<std::int64_t>>(target) || holds<std::monostate>(target);
    case Positive:
        return holds<TSettingsField<int>>(target);
    case Int64:
        return holds<TSettingsField<std::uint64_t>>(target);
    case Decimal:
        return holds<TSettingsField<float>>(target) || holds<TSettingsField<double>>(target);
    // Duration needs a 64-bit settings field because ParseOptionTime returns microseconds as
    // std::int64_t.
    case Duration:
        return holds<TSettingsField<std::int64_t>>(target);
    case Text:
        return holds<TSettingsField<std::string>>(target) || holds<TKindField<std::string>>(target);
    case Filters:
        return holds<TSettingsField<std::string>>(target);
    // Tag rows need a 32-bit per-kind field because codecTag packs the four characters into one
    // std::uint32_t.
    case Tag:
        return holds<TKindField<std::uint32_t>>(target);
    case Own:
        return holds<TOptionHandler>(target);
    }
    // Reached only for an enumerator outside the switch. In the consteval row a false result also
    // stops the table from compiling.
    return false;
}

// A consteval function always runs at compile time, so the throw cannot happen at run time.
// Instead, a row whose kind does not suit its target, such as Positive paired with a bool field,
// makes kRows fail to compile.
consteval TOptionRow row(std::string_view name, TValueKind kind, TOptionTarget target,
                         TMediaKind media = TMediaKind::Video) {
    if (!suits(kind, target)) {
        throw "the value kind does not suit the row's target";
    }
    // Media matters only for per-kind fields and function rows; settings-field rows ignore it and
    // keep the Video default.
    return TOptionRow{name, kind, target, media};
}

// A function row always passes the check, because Own accepts exactly a TOptionHandler.
consteval TOptionRow own(std::string_view name, TOptionHandler handler,
                         TMediaKind media = TMediaKind::Video) {
    return row(name, Own, handler, media);
}

// Accepted and read, so a malformed number keeps its error, but the conversion has no use for
// the value: it changes nothing.
consteval TOptionRow unused(std::string_view name, TValueKind kind) {
    // The monostate target sends applyRow to readOnly. That parses only Int values, so an unused
    // Flag row such as "dump" accepts any text at all.
    return row(name, kind, std::monostate{});
}

constexpr TMediaKind kVideo = TMediaKind::Video;
constexpr TMediaKind kAudio = TMediaKind::Audio;
constexpr TMediaKind kSubtitle = TMediaKind::Subtitle;

// std::to_array fixes the size from the list. ApplyOptionRow scans it and takes the first row with
// a matching name, so a second row with the same name would never be reached. "vf" and "vfilters"
// are two names sharing one target.
constexpr auto kRows = std::to_array<TOptionRow>({
    // Nothing to do: files come through the task's own calls, listings are not wanted.
    own("h", rows::DoNothing),
    own("version", rows::DoNothing),
    own("formats", rows::DoNothing),
    own("codecs", rows::DoNothing),
    own("bsfs", rows::DoNothing),
    own("protocols", rows::DoNothing),
    own("filters", rows::DoNothing),
    own("i", rows::DoNothing),
    own("y", rows::DoNothing),
    own("benchmark", rows::DoNothing),
    own("threads", rows::RefuseThreads),
    own("padtop", rows::RefusePad),
    own("padbottom", rows::RefusePad),
    own("padleft", rows::RefusePad),
    own("padright", rows::RefusePad),
    own("padcolor", rows::RefusePad),

    // Flags and switches.
    unused("dump", Flag),
    unused("hex", Flag),
    unused("loop_input", Flag),
    unused("qphist", Flag),
    row("re", Flag, &P::RateEmulation),
    row("shortest", Flag, &P::Shortest),
    row("intra", Flag, &P::IntraOnly),
    row("sameq", Flag, &P::SameQuality),
    row("deinterlace", Flag, &P::Deinterlace),
    own("deint", rows::Deinterlacing),
    row("psnr", Flag, &P::DoPsnr),
    row("force_fps", Flag, &P::ForceFps),
    row("isync", Flag, &P::InputSync),
    row("vn", Flag, &K::Disable, kVideo),
    row("an", Flag, &K::Disable, kAudio),
    row("sn", Flag, &K::Disable, kSubtitle),
    own("burnsubs", rows::BurnSubtitles),
    row("alltracks", Flag, &P::KeepTracks),
    row("copyts", Switch, &P::CopyTs),
    row("xerror", Switch, &P::ExitOnError),

    // Integers.
    unused("dframes", Int),
    unused("loop_output", Int),
    unused("copyinkf", Int),
    unused("me_threshold", Int),
    unused("vc", Int),
    row("vframes", Int, &K::MaxFrames, kVideo),
    row("aframes", Int, &K::MaxFrames, kAudio),
    row("v", Int, &P::Verbose),
    row("vsync", Int, &P::VideoSyncMethod),
    row("async", Int, &P::AudioSyncMethod),
    row("vglobal", Int, &P::VideoGlobalHeader),
    row("programid", Int, &P::ProgramId),
    row("burnstream", Int, &P::BurnStreamId),
    row("vdt", Int, &P::VideoDiscard),
    row("top", Int, &P::TopFieldFirst),
    row("dc", Int, &P::IntraDcPrecision),
    row("vol", Int, &P::AudioVolume),
    row("ar", Positive, &P::AudioSampleRate),
    row("ac", Positive, &P::AudioChannels),
    own("pass", rows::Pass),
    own("croptop", rows::Crop),
    own("cropbottom", rows::Crop),
    own("cropleft", rows::Crop),
    own("cropright", rows::Crop),

    // Decimals and the file size.
    row("adrift_threshold", Decimal, &P::AudioDriftThreshold),
    row("dts_delta_threshold", Decimal, &P::DtsDeltaThreshold),
    row("aq", Decimal, &P::AudioQScale),
    row("muxdelay", Decimal, &P::MuxMaxDelay),
    row("muxpreload", Decimal, &P::MuxPreload),
    own("qscale", rows::QScale),
    row("fs", Int64, &P::LimitFileSize),

    // Times.
    row("t", Duration, &P::RecordingTime),
    row("ss", Duration, &P::StartTime),
    row("itsoffset", Duration, &P::InputTsOffset),
    own("timestamp", rows::Timestamp),

    // Texts.
    row("vlang", Text, &K::Language, kVideo),
    row("alang", Text, &K::Language, kAudio),
    row("slang", Text, &K::Language, kSubtitle),
    row("passlogfile", Text, &P::PassLogFileName),
    row("rc_override", Text, &P::RcOverride),
    row("tvstd", Text, &P::TvStandard),
    row("vstats_file", Text, &P::VStatsFileName),
    row("vfilters", Filters, &P::VideoFilters),
    row("vf", Filters, &P::VideoFilters),

    // Codecs, tags, bitstream filters and streams by kind.
    own("vcodec", rows::CodecName, kVideo),
    own("acodec", rows::CodecName, kAudio),
    own("scodec", rows::CodecName, kSubtitle),
    row("vtag", Tag, &K::CodecTag, kVideo),
    row("atag", Tag, &K::CodecTag, kAudio),
    row("stag", Tag, &K::CodecTag, kSubtitle),
    own("vbsf", rows::BitstreamFilter, kVideo),
    own("absf", rows::BitstreamFilter, kAudio),
    own("sbsf", rows::BitstreamFilter, kSubtitle),
    own("newvideo", rows::NewStream, kVideo),
    own("newaudio", rows::NewStream, kAudio),
    own("newsubtitle", rows::NewStream, kSubtitle),
    own("b", rows::Bitrate, kVideo),
    own("vb", rows::Bitrate, kVideo),
    own("ab", rows::Bitrate, kAudio),

    // The rest with logic of their own.
    own("f", rows::Format),
    own("loglevel", rows::LogLevel),
    own("timelimit", rows::TimeLimit),
    own("map", rows::StreamMap),
    own("map_meta_data", rows::MetaDataMap),
    own("metadata", rows::Metadata),
    own("itsscale", rows::InputTsScale),
    own("target", rows::Target),
    own("r", rows::FrameRate),
    own("s", rows::FrameSize),
    own("aspect", rows::Aspect),
    own("pix_fmt", rows::PixelFormat),
    own("sample_fmt", rows::SampleFormat),
    own("intra_matrix", rows::QuantMatrix),
    own("inter_matrix", rows::QuantMatrix),
    own("vstats", rows::VStats),
    own("vhook", rows::FrameHook),
    own("streamid", rows::StreamId),
    own("apre", rows::Preset),
    own("vpre", rows::Preset),
    own("spre", rows::Preset),
    own("fpre", rows::Preset),
});

const char* kindName(TMediaKind kind) {
    // Any kind other than Video and Audio is named "subtitle".
    return kind == TMediaKind::Video ? "video" : kind == TMediaKind::Audio ? "audio" : "subtitle";
}

std::uint32_t codecTag(const std::string& value, TMediaKind kind) {
    // The size is counted in bytes, so a character encoded in several bytes counts several times
    // toward the four.
    if (value.size() != 4) {
        throw EngineException(std::string(kindName(kind)) + " tag parameter must be 4 chars");
    }
    // Packs the bytes little-endian with the first character lowest, so "abcd" gives 0x64636261.
    // Each char goes through uint8_t so a high byte does not sign-extend. The fourth is widened to
    // 32 bits before the shift by 24 so it cannot reach int's sign bit.
    return static_cast<std::uint8_t>(value[0]) | static_cast<std::uint8_t>(value[1]) << 8 |
           static_cast<std::uint8_t>(value[2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(value[3])) << 24;
}

// The value a number row reads, for the rows that store nothing: its errors still count.
void readOnly(TValueKind kind, const std::string& value) {
    // StrToInt is called only for its error; the result is discarded. Rows of any other kind read
    // nothing here.
    if (kind == Int) {
        StrToInt(value);
    }
}

// Overload set for std::visit: it inherits every lambda's call operator. The deduction guide on
// the next line lets TOverloads{...} take its types from the lambdas.
template <class... T> struct TOverloads : T... { using T::operator()...; };
template <class... T> TOverloads(T...) -> TOverloads<T...>;

void applyRow(IOptionTask& task, const TOptionRow& r, const std::string& value) {
    TPendingSettings& p = task.Settings();
    // k is looked up for every row, but only per-kind targets use it; for settings fields and
    // handlers it is just the Video entry.
    TKindSettings& k = p.Kind(r.Media);
    // One generic lambda serves every numeric field. T is the field's own type, so the
    // static_casts narrow a 64-bit or floating read to it.
    const auto number = [&](auto& field) {
        using T = std::remove_reference_t<decltype(field)>;
        // A text ParseOptionTime cannot read raises an error that names r.Name, so the user sees
        // which option failed.
        if (r.Kind == Duration) {
            field = ParseOptionTime(value, r.Name, true);
        } else if (r.Kind == Int64) {
            field = static_cast<T>(StrToInt64(value));
        } else if (r.Kind == Decimal) {
            field = static_cast<T>(StrToFloat(value));
        } else if (const std::int32_t read = StrToInt(value); r.Kind == Int || read > 0) {
            field = read;
        }
    };
    const auto text = [&](std::string& field) {
        // A Text row stores even an empty value, clearing the field. A Filters row skips an empty
        // value, so an empty "-vf" keeps the filters set earlier.
        if (r.Kind == Text || !value.empty()) {
            field = value;
        }
    };
    // The auto lambda comes last and catches the settings-field pointers without an exact overload
    // (int, int64, uint64, float, double). Non-template overloads win wherever their type matches
    // exactly.
    std::visit(TOverloads{
                   [&](std::monostate) { readOnly(r.Kind, value); },
                   [&](TSettingsField<bool> m) { p.*m = r.Kind == Switch || value != "0"; },
                   [&](TKindField<bool> m) { k.*m = r.Kind == Switch || value != "0"; },
                   [&](TSettingsField<std::string> m) { text(p.*m); },
                   [&](TKindField<std::string> m) { text(k.*m); },
                   [&](TKindField<std::uint32_t> m) {
                       // An empty tag leaves the previous tag in place; any other length than four
                       // raises in codecTag.
                       if (!value.empty()) {
                           k.*m = codecTag(value, r.Media);
                       }
                   },
                   [&](TKindField<std::int64_t> m) { number(k.*m); },
                   [&](TOptionHandler handler) { handler(task, r, value); },
                   [&](auto m) { number(p.*m); },
               },
               r.Target);
}

} // namespace

std::span<const TOptionRow> OptionRows() {
    // The span views a namespace-scope array, so it stays valid for the whole run of the program.
    return kRows;
}

bool ApplyOptionRow(IOptionTask& task, const std::string& name, const std::string& value) {
    // The name must match exactly and case-sensitively; "VB" finds no row and the function returns
    // false.
    const auto found = std::find_if(kRows.begin(), kRows.end(),
                                    [&](const TOptionRow& r) { return r.Name == name; });
    if (found == kRows.end()) {
        return false;
    }
    // Parse and handler errors propagate out as exceptions; true is returned only after the row
    // applied without throwing.
    applyRow(task, *found, value);
    return true;
}

} // namespace kestrel
