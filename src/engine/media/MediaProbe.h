// Container and stream information of a media file, without converting anything.
#pragma once

#include "MediaComponent.h"
#include "MediaIO.h"

#include <cstdint>
#include <string>

namespace kestrel {

struct TFileStreamInfo {
    std::int64_t StartTime = -1; // microseconds
    std::int64_t Duration = -1;  // microseconds
    std::int32_t BitRate = -1;   // bits per second of the whole file
    std::int64_t TimeStamp = -1; // creation time, seconds since 1970
    std::int32_t Year = -1;
    std::int32_t Track = -1;
    std::string Title, Author, Copyright, Comment, Album, Genre;
};

struct TAudioStreamInfo {
    std::string Language;
    std::string CodecName;
    std::int64_t StartTime = -1; // stream time base
    std::int64_t StartTimeUS = -1;
    std::int64_t Duration = -1; // stream time base
    std::int64_t DurationUS = -1;
    std::int32_t BitRate = -1;
    std::int32_t Channels = -1;
    std::int32_t SampleRate = -1;
    std::int32_t SampleFormat = -1;
};

struct TVideoStreamInfo {
    std::string Language;
    std::string CodecName;
    std::int64_t StartTime = -1;
    std::int64_t StartTimeUS = -1;
    std::int64_t Duration = -1;
    std::int64_t DurationUS = -1;
    std::int32_t BitRate = -1;
    std::int32_t Height = -1;
    std::int32_t Width = -1;
    float DisplayAspect = -1.0f; // sample aspect × width ÷ height
    std::int32_t SampleAspectNum = 0; // 0 when the stream does not say
    std::int32_t SampleAspectDen = 1;
    std::int32_t PixelFormat = -1;
    std::int32_t FrameRateNum = -1;
    std::int32_t FrameRateDen = -1;
};

// Used on the main thread. Either owns an input it opened with LoadFile, or borrows one a task
// opened (Attach); a borrowed input is never closed here and must outlive the probe's use of it.
class TMediaProbe : public TMediaComponent {
public:
    TMediaProbe() = default;
    TMediaProbe(const TMediaProbe&) = delete;
    TMediaProbe& operator=(const TMediaProbe&) = delete;
    ~TMediaProbe() override;

    // Raises EngineException when the libraries are not loaded; other failures return false
    // with LastError.
    bool LoadFile(const std::string& fileName, const std::string& formatName = {});
    void Attach(AVFormatContext* context);
    void Close();

    // The getters never raise: without a file, or with a bad index, they set LastError and leave
    // the defaults.
    void GetFileStreamInfo(TFileStreamInfo& info);
    void GetAudioStreamInfo(int streamIndex, TAudioStreamInfo& info);
    void GetVideoStreamInfo(int streamIndex, TVideoStreamInfo& info);
    bool IsAudioStream(int streamIndex);
    bool IsVideoStream(int streamIndex);
    std::string GetFileName();
    std::string GetFormatName();
    std::string GetInfoText();

    const std::string& LastError() const { return m_lastError; }
    const std::string& ForcedFormat() const { return m_forcedFormat; }
    std::int64_t FileSize() const { return m_fileSize; }
    int StreamCount() const { return m_streamCount; }
    int ProgramCount() const { return m_programCount; }
    int AudioStreamCount() const { return m_audioStreamCount; }
    int VideoStreamCount() const { return m_videoStreamCount; }
    int SubtitleStreamCount() const { return m_subtitleStreamCount; }
    int FirstAudioStream() const { return m_firstAudioStream; }
    int FirstVideoStream() const { return m_firstVideoStream; }
    int FirstSubtitleStream() const { return m_firstSubtitleStream; }
    // The first video stream, else the first audio stream, else -1.
    int DefaultStream() const { return m_defaultStream; }
    // The default stream's start time in microseconds (the container's without one; 0 unknown).
    std::int64_t DefaultStartTime() const { return m_defaultStartTime; }

    // The format context in use, or null.
    AVFormatContext* FormatContext() const { return m_context; }

private:
    void checkLibraries() const;
    void recompute();
    bool loaded(); // sets "file not loaded." when not
    AVStream* streamAt(int streamIndex);
    // The stream at the index (the first of the kind for a negative one), or null with
    // LastError.
    const AVStream* streamOfKind(int streamIndex, AVMediaType kind);

    AVFormatContext* m_context = nullptr;
    InputFormatPtr m_owned; // set when m_context was opened here
    std::string m_lastError;
    std::string m_forcedFormat;
    std::int64_t m_fileSize = -1;
    int m_streamCount = -1;
    int m_programCount = -1;
    int m_audioStreamCount = -1;
    int m_videoStreamCount = -1;
    int m_subtitleStreamCount = -1;
    int m_firstAudioStream = -1;
    int m_firstVideoStream = -1;
    int m_firstSubtitleStream = -1;
    int m_defaultStream = -1;
    std::int64_t m_defaultStartTime = 0;
};

// The name of a stream's codec as the information text and CodecName show it.
std::string StreamCodecName(const AVCodecParameters* parameters);

// The codec's description as the information text's stream lines show it ("h264 (High),
// yuv420p, 320x240, 25 fps" and the like, as the media library words it).
std::string StreamCodecDescription(const AVCodecParameters* parameters);

// The multi-line information text of an open input (the body of TMediaProbe::GetInfoText).
std::string MediaInfoText(AVFormatContext* context, std::int64_t fileSize);

} // namespace kestrel
