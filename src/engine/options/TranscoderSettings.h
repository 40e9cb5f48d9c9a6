// A task's pending settings: what the options set and the next input, output or stream takes.
#pragma once

#include "engine/media/FFmpegHeaders.h"

#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrel {

// Fixed limits of a task's tables.
inline constexpr int kMaxFiles = 20;
inline constexpr int kMaxStreams = 20;
inline constexpr std::size_t kMaxStreamMaps = 400;
inline constexpr std::size_t kMaxMetaDataMaps = 20;

// The kinds of media a task's generic codec options are kept for, in search order.
enum class TMediaKind { Video, Audio, Data, Subtitle, Attachment };
inline constexpr std::size_t kMediaKindCount = 5;

struct TStreamMap {
    int FileIndex = 0;
    int StreamIndex = 0;
    int SyncFileIndex = 0;
    int SyncStreamIndex = 0;
};

struct TMetaDataMap {
    int OutputFile = 0;
    int InputFile = 0;
};

using TQuantMatrix = std::array<std::uint16_t, 64>;

// What the options set for the next stream of one kind (video, audio or subtitle).
struct TKindSettings {
    bool Disable = false;
    std::string CodecName;
    bool StreamCopy = false; // "copy" as the codec name; a later name does not undo it
    std::uint32_t CodecTag = 0;
    std::string Language;
    std::vector<std::string> BitstreamFilters; // "name" or "name=arguments", in order
    std::int64_t MaxFrames = INT_MAX;
};

// Values after Initialize; Part of a task, read and written on the thread that configures it.
// Motion-adaptive deinterlacing: of the pictures the decoder marks as interlaced, of every
// picture, or of NTSC film with its repeated fields taken out again (back to 23.976 pictures).
enum class TDeinterlacing { Off, Interlaced, All, Telecine };

struct TPendingSettings {
    // Video.
    int FrameWidth = 0; // 0 × 0: not set
    int FrameHeight = 0;
    AVRational FrameRate{0, 0}; // 0/0: not set
    AVPixelFormat PixelFormat = AV_PIX_FMT_NONE;
    double FrameAspect = 0; // 0: not set
    int CropTop = 0;
    int CropBottom = 0;
    int CropLeft = 0;
    int CropRight = 0;
    float VideoQScale = 0; // 0: not set
    int TopFieldFirst = -1;
    int IntraDcPrecision = 8;
    bool IntraOnly = false;
    bool SameQuality = false;
    bool Deinterlace = false;
    TDeinterlacing Deinterlacing = TDeinterlacing::Off;
    int Pass = 0; // 0: single pass
    std::string PassLogFileName;
    bool DoPsnr = false;
    std::string VStatsFileName;
    std::string VideoFilters;
    std::optional<TQuantMatrix> IntraMatrix;
    std::optional<TQuantMatrix> InterMatrix;
    std::string RcOverride;
    int VideoDiscard = 0;
    std::string TvStandard;

    // Audio.
    int AudioSampleRate = 44100;
    int AudioChannels = 2;
    AVSampleFormat AudioSampleFormat = AV_SAMPLE_FMT_NONE;
    float AudioQScale = -99999; // not set
    int AudioVolume = 256;      // unchanged loudness

    // Times in microseconds, files and maps.
    std::int64_t RecordingTime = INT64_MAX; // not set
    std::int64_t StartTime = 0;
    std::int64_t InputTsOffset = 0;
    std::int64_t RecordingTimestamp = 0; // creation time of the output, seconds
    std::uint64_t LimitFileSize = 0;     // bytes; 0: none
    std::string ForcedFormat;
    bool PgmYuv = false;
    std::vector<std::pair<std::string, std::string>> Metadata;
    std::vector<TStreamMap> StreamMaps;
    std::vector<TMetaDataMap> MetaDataMaps;
    std::map<int, int> StreamIds;       // output stream index -> stream ID
    std::map<int, double> InputTsScale; // stream index of the next input -> scale

    // Synchronisation and muxing.
    int VideoSyncMethod = -1;
    int AudioSyncMethod = 0;
    double AudioDriftThreshold = 0.1;
    bool CopyTs = false;
    bool Shortest = false;
    bool InputSync = false;
    double DtsDeltaThreshold = 10;
    float MuxPreload = 0.5f;
    float MuxMaxDelay = 0.7f;
    int ProgramId = -1; // not set
    bool RateEmulation = false;
    bool ExitOnError = false;
    int Verbose = 1;
    bool ForceFps = false;
    int VideoGlobalHeader = 0;

    // Picture subtitles drawn into the video (DVD subpictures), with the colours they use.
    bool BurnSubtitles = false;
    std::string SubtitlePalette;
    int BurnStreamId = 0; // the subtitle stream drawn, by its id in the input; 0: the first
    // Every audio and subtitle stream of the first input gets a stream of its own in each
    // output, made like the output's first stream of its kind.
    bool KeepTracks = false;

    // What the next stream of each kind takes; the data and attachment entries stay unset.
    std::array<TKindSettings, kMediaKindCount> Kinds;
    TKindSettings& Kind(TMediaKind kind) { return Kinds[static_cast<std::size_t>(kind)]; }
    const TKindSettings& Kind(TMediaKind kind) const {
        return Kinds[static_cast<std::size_t>(kind)];
    }
};

} // namespace kestrel
