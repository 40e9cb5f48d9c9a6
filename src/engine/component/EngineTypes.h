// The records the application exchanges with the engine component.
#pragma once

#include <cstdint>
#include <string>

namespace kestrel {

// "Not set" for the time fields of the option records.
inline constexpr std::int64_t kNoTime = INT64_MIN;

struct TInputOptions {
    std::string FileName;
    std::string Format;
    std::int64_t StartTime = kNoTime; // microseconds
    std::int32_t ProgramId = -1;
    std::string ExtraOptions;
    std::int32_t UserValue1 = 0;
    std::int32_t UserValue2 = 0;
};

struct TStreamInfo {
    double TimeStamp = -1.0; // local date-time in days since 30 Dec 1899; 0 = now; < 0 = not set
    std::int32_t Year = -1;
    std::int32_t Track = -1;
    std::string Title, Author, Copyright, Comment, Album, Genre;
};

struct TOutputOptions {
    std::string FileName;
    std::string UserText;
    std::string Format;
    std::int32_t PacketSize = -1;
    std::int32_t MuxRate = -1;
    float MuxDelay = -1.0f;
    float MuxPreload = -1.0f;
    std::string AudioCodec;
    std::string AudioPreset;
    bool DisableAudio = false;
    std::int32_t AudioVolume = -1;
    std::int32_t AudioChannels = -1;
    std::int32_t AudioSampleRate = -1;
    std::int32_t AudioBitrate = -1;
    std::int32_t AudioBitrateTolerance = -1;
    std::string AudioLanguage;
    std::int32_t AudioSync = 0;
    std::string AudioTag;
    std::string VideoCodec;
    std::string VideoPreset;
    bool DisableVideo = false;
    std::string FrameRate;
    std::string FrameSize;
    std::string AspectRatio;
    std::int32_t CropTop = -1;
    std::int32_t CropBottom = -1;
    std::int32_t CropLeft = -1;
    std::int32_t CropRight = -1;
    std::int32_t GopSize = -1;
    std::int32_t VideoBitrate = -1;
    std::int32_t MaxRate = -1;
    std::int32_t MinRate = -1;
    std::int32_t BitrateTolerance = -1;
    std::int32_t BufferSize = -1;
    std::int32_t VideoSync = -1;
    std::string VideoTag;
    std::string VideoFilters;
    std::string VideoLanguage;
    std::string SubtitleCodec;
    std::string SubtitlePreset;
    bool DisableSubtitle = false;
    std::string SubtitleLanguage;
    bool InputSync = false;
    bool CopyTimestamps = false;
    std::int64_t StartTime = kNoTime; // microseconds
    std::int64_t Duration = kNoTime;  // microseconds
    TStreamInfo StreamInfo;
    std::int32_t Target = 0;             // 1 vcd, 2 svcd, 3 dvd
    std::int32_t TargetNorm = 0;         // 0 auto, 1 pal, 2 ntsc
    std::int32_t TargetFallbackNorm = 1; // 1 pal, else ntsc
    bool CustomHook = false;
    bool Join = false;
    std::string ExtraOptions;
    std::int32_t UserValue1 = 0;
    std::int32_t UserValue2 = 0;
};

struct TProgressInfo {
    std::int32_t TaskIndex = -1;
    std::int32_t FileIndex = -1;
    std::int32_t FrameNumber = -1;
    std::int32_t FPS = -1;
    float Quality = -1.0f;
    float BitRate = 0.0f;
    std::int64_t CurrentSize = 0;
    std::int64_t CurrentDuration = 0;
    std::int64_t TotalDuration = -1;
};

struct TTerminateInfo {
    std::int32_t TaskIndex = -1; // -1: the whole queue has ended
    bool Finished = false;
    bool Exception = false;
    std::string ExceptionMsg;
};

class TBgrPicture;

struct THookInfo {
    std::int32_t TaskIndex = -1;
    TBgrPicture* Bitmap = nullptr; // the decoded picture; its canvas is locked meanwhile
    std::int32_t FrameNumber = 0;
    std::int64_t PTS = 0;  // microseconds
    bool Update = true;    // in/out: convert the bitmap back into the picture
    bool StopHook = false; // in/out: no more hook calls for this task
};

struct TPreviewInfo {
    std::int32_t TaskIndex = -1;
    const TBgrPicture* Bitmap = nullptr; // the picture as encoded, valid during the event
    std::int32_t FrameNumber = 0;
    std::int64_t PTS = 0;
};

enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

} // namespace kestrel
