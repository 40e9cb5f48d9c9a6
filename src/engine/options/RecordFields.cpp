// The fields of the input and output records, applied to a task as values.
#include "RecordFields.h"

#include "OptionHandlers.h"

#include <ctime>

namespace kestrel {
namespace {

// Seconds since 1970 (UTC) of a local date-time counted in days since 30 December 1899.
std::time_t fromLocalDays(double days) {
    // 25569 days lie between 30 December 1899 and 1 January 1970. So 25570.25 days gives 1.25 ×
    // 86400 = 108000 seconds before any zone correction.
    const double seconds = (days - 25569.0) * 86400.0;
    // Adding 0.5 before truncating rounds a positive count to the nearest second.
    const auto whole = static_cast<std::time_t>(seconds + 0.5);
    std::tm local{};
    ::gmtime_r(&whole, &local); // the fields as written, still to be read as local time
    // -1 lets mktime decide whether daylight saving applies on that date. mktime reads the fields
    // as local time, so the result differs from whole by the zone offset.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

} // namespace

void ApplyInputFields(IOptionTask& task, const TInputOptions& o) {
    ApplyFormatName(task, o.Format);
    TPendingSettings& p = task.Settings();
    // kNoTime marks an unset time and a negative ProgramId an unset program; either leaves the
    // setting as it was.
    if (o.StartTime != kNoTime) {
        p.StartTime = o.StartTime;
    }
    if (o.ProgramId >= 0) {
        p.ProgramId = o.ProgramId;
    }
}

void ApplyOutputFields(IOptionTask& task, const TOutputOptions& o) {
    TPendingSettings& p = task.Settings();
    TKindSettings& video = p.Kind(TMediaKind::Video);
    TKindSettings& audio = p.Kind(TMediaKind::Audio);
    TKindSettings& subtitle = p.Kind(TMediaKind::Subtitle);
    // The libraries' own options take their values as text.
    const auto generic = [&](const char* name, std::int32_t value) {
        if (value > 0) {
            task.SetGenericOption(name, std::to_string(value));
        }
    };
    // Fields that are option text by nature (a rate, a ratio, a tag).
    const auto text = [&](const char* name, const std::string& value) {
        if (!value.empty()) {
            ApplyOptionRow(task, name, value);
        }
    };

    ApplyFormatName(task, o.Format);
    generic("packetsize", o.PacketSize);
    generic("muxrate", o.MuxRate);
    if (o.MuxDelay > 0) {
        p.MuxMaxDelay = o.MuxDelay;
    }
    if (o.MuxPreload > 0) {
        p.MuxPreload = o.MuxPreload;
    }
    // The disable flags are only ever set, never cleared, so a flag set earlier stays on.
    if (o.DisableAudio) {
        audio.Disable = true;
    }
    // Zero is a volume that gets stored; only a negative value means unset.
    if (o.AudioVolume >= 0) {
        p.AudioVolume = o.AudioVolume;
    }
    if (o.AudioChannels > 0) {
        p.AudioChannels = o.AudioChannels;
    }
    if (o.AudioSampleRate > 0) {
        p.AudioSampleRate = o.AudioSampleRate;
    }
    if (o.AudioBitrate > 0) {
        ApplyBitrate(task, "ab", TMediaKind::Audio, std::to_string(o.AudioBitrate));
    }
    generic("abt", o.AudioBitrateTolerance);
    // Languages, both sync methods and InputSync are copied whatever their value, overwriting
    // earlier settings even with empty text or zero.
    audio.Language = o.AudioLanguage;
    p.AudioSyncMethod = o.AudioSync;
    text("atag", o.AudioTag);
    if (o.DisableVideo) {
        video.Disable = true;
    }
    text("r", o.FrameRate);
    text("aspect", o.AspectRatio);
    ApplyCrop(task, "croptop", o.CropTop);
    ApplyCrop(task, "cropbottom", o.CropBottom);
    ApplyCrop(task, "cropleft", o.CropLeft);
    ApplyCrop(task, "cropright", o.CropRight);
    generic("g", o.GopSize);
    if (o.VideoBitrate > 0) {
        ApplyBitrate(task, "vb", TMediaKind::Video, std::to_string(o.VideoBitrate));
    }
    generic("maxrate", o.MaxRate);
    generic("minrate", o.MinRate);
    generic("bt", o.BitrateTolerance);
    generic("bufsize", o.BufferSize);
    p.VideoSyncMethod = o.VideoSync;
    text("vtag", o.VideoTag);
    video.Language = o.VideoLanguage;
    if (o.DisableSubtitle) {
        subtitle.Disable = true;
    }
    subtitle.Language = o.SubtitleLanguage;
    p.InputSync = o.InputSync;
    if (o.CopyTimestamps) {
        p.CopyTs = true;
    }
    if (o.StartTime != kNoTime) {
        p.StartTime = o.StartTime;
    }
    if (o.Duration != kNoTime) {
        p.RecordingTime = o.Duration;
    }

    const TStreamInfo& info = o.StreamInfo;
    // A negative TimeStamp leaves RecordingTimestamp alone. Zero means the current time, and a
    // positive value is a local day count.
    if (info.TimeStamp >= 0) {
        p.RecordingTimestamp =
            info.TimeStamp == 0 ? std::time(nullptr) : fromLocalDays(info.TimeStamp);
    }
    if (info.Year > 0) {
        p.Metadata.emplace_back("year", std::to_string(info.Year));
    }
    if (info.Track > 0) {
        p.Metadata.emplace_back("track", std::to_string(info.Track));
    }
    // The tags follow year and track in a fixed order, skipping empty ones. Because each is
    // appended, applying the record twice lists every tag twice.
    const std::pair<const char*, const std::string*> tags[] = {
        {"title", &info.Title},     {"author", &info.Author}, {"copyright", &info.Copyright},
        {"comment", &info.Comment}, {"album", &info.Album},   {"genre", &info.Genre}};
    for (const auto& [key, value] : tags) {
        if (!value->empty()) {
            p.Metadata.emplace_back(key, *value);
        }
    }
}

} // namespace kestrel
