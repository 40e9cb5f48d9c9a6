// One conversion task: its pending settings, generic option contexts and option handling.
#pragma once

#include "FFmpegPtr.h"
#include "MediaComponent.h"
#include "MediaIO.h"
#include "TranscoderSettings.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// The libraries' own option holders, one codec context per media kind plus a format and a
// scaler context, and the generic options set so far (in order, for copying into every stream,
// format and scaler the task creates).
struct TOptionContexts {
    std::array<CodecContextPtr, kMediaKindCount> Codec;
    FormatContextPtr Format;
    SwsPtr Scaler;
    std::vector<std::pair<std::string, std::string>> Applied;
};

// Configured on one thread (the engine's owner); errors are EngineException (option values that
// are no numbers raise ConvertError).
class TCustomTranscoder : public TMediaComponent {
public:
    TCustomTranscoder() = default;
    TCustomTranscoder(const TCustomTranscoder&) = delete;
    TCustomTranscoder& operator=(const TCustomTranscoder&) = delete;

    // Needs the engine libraries: resets every pending setting and table, clears the flags,
    // sets TotalDuration to -1 and makes fresh generic option contexts.
    void Initialize();

    // Applies option text line by line. Keys newvideo, newaudio, newsubtitle, apre, vpre, spre,
    // vfilters and vf are always skipped; acodec, vcodec, scodec and s unless passCodecKeys.
    void ApplyOptionText(std::string_view text, bool passCodecKeys);
    void ApplyOption(const std::string& name, const std::string& value);
    // The libraries' codec, format and scaler options; false when no context has the option or
    // its value was refused.
    bool SetGenericOption(const std::string& name, const std::string& value);
    // kind is "apre", "vpre", "spre" or "fpre".
    void ApplyPreset(const std::string& kind, const std::string& value);
    void ApplyTarget(const std::string& type, const std::string& norm,
                     const std::string& fallbackNorm);

    const TPendingSettings& Pending() const { return m_pending; }
    const TOptionContexts& OptionContexts() const { return m_contexts; }
    AVCodecContext* OptionContext(TMediaKind kind) const;
    std::int64_t TotalDuration() const { return m_totalDuration; }
    int InputCount() const { return static_cast<int>(m_inputFiles.size()); }
    int OutputCount() const { return static_cast<int>(m_outputFiles.size()); }

private:
    // Sets the codec name of a kind ("copy" selects stream copy) and rebuilds that kind's option
    // context for the named encoder, so its private options become settable.
    void setCodecName(TMediaKind kind, const std::string& value);
    void setForcedFormat(const std::string& name);
    void rebuildCodecContext(TMediaKind kind);
    void rebuildFormatContext();
    bool setGenericOptionOnce(const std::string& name, const std::string& value);
    void applySpecialOption(const std::string& name, const std::string& value);
    void applyPresetText(const std::string& presetName, const std::string& text);

    TPendingSettings m_pending;
    TOptionContexts m_contexts;
    std::vector<InputFormatPtr> m_inputFiles;
    std::vector<FormatContextPtr> m_outputFiles;
    std::int64_t m_totalDuration = -1;
};

// The built-in preset of that name (without regard to case), or null.
const char* BuiltInPreset(std::string_view name);

// The encoder name to ask the libraries for: names of encoders that the installed FFmpeg
// replaced become their successors ("libfaac" -> "aac", "vorbis" -> "libvorbis", "libxvid" ->
// "mpeg4" when libxvid is missing); any other name is returned as it is.
std::string ResolveEncoderName(const std::string& name);

} // namespace kestrel
