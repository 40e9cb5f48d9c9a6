// The encoder names shown in the parameter boxes and the engine encoder names stored for them.
#include "EncoderNames.h"

#include "common/TextUtil.h"

#include <array>

namespace kestrel {
namespace {

// Rows pair the name shown in the box with the engine name stored; ChoiceValueProblem takes only
// the stored names, and lists them in this order when it refuses a value.
constexpr std::array<TEncoderName, 29> kVideo{{
    {"mpeg-4", "mpeg4"},
    {"xvid", "libxvid"},
    {"h264", "libx264"},
    {"3gp", "3gp"},
    {"3g2", "3g2"},
    {"mov", "mov"},
    {"wmv1", "wmv1"},
    {"wmv2", "wmv2"},
    {"wmv3", "wmv3"},
    {"flv", "flv"},
    {"swf", "swf"},
    {"msmpeg4", "msmpeg4"},
    {"msmpeg4v1", "msmpeg4v1"},
    {"msmpeg4v2", "msmpeg4v2"},
    {"mpeg1video", "mpeg1video"},
    {"mpeg2video", "mpeg2video"},
    {"h263", "h263"},
    {"h263p", "h263p"},
    {"rawvideo", "rawvideo"},
    {"rv10", "rv10"},
    {"rv20", "rv20"},
    {"dvvideo", "dvvideo"},
    {"huffyuv", "huffyuv"},
    {"ljpeg", "ljpeg"},
    {"mjpeg", "mjpeg"},
    {"svq1", "svq1"},
    {"zlib", "zlib"},
    {"h265", "libx265"},
    {"av1", "libsvtav1"},
}};

// Several rows can store the same name, for example the two a-law rows, so a stored name does not
// always lead back to a single shown name.
constexpr std::array<TEncoderName, 30> kAudio{{
    {"mp3", "libmp3lame"},
    {"ogg", "vorbis"},
    {"mp2", "mp2"},
    {"aac", "libfaac"},
    {"ac-3", "ac3"},
    {"flac", "flac"},
    {"alac", "alac"},
    {"libamr_nb", "libopencore_amrnb"},
    {"adpcm_swf", "adpcm_swf"},
    {"adpcm_yamaha", "adpcm_yamaha"},
    {"pcm-8bit", "pcm_s8"},
    {"pcm-16bit", "pcm_s16be"},
    {"pcm-24bit", "pcm_s24be"},
    {"pcm-32bit", "pcm_s32be"},
    {"pcm-32bit float", "pcm_f32be"},
    {"pcm-64bit float", "pcm_f64be"},
    {"ccitt a-law(8-bit)", "pcm_alaw"},
    {"ccitt mu-law(8-bit)", "pcm_mulaw"},
    {"ima adpcm(4-bit)", "adpcm_ima_qt"},
    {"gsm", "libgsm"},
    {"pcm_s16", "pcm_s16le"},
    {"pcm_u16", "pcm_u16le"},
    {"pcm_alaw", "pcm_alaw"},
    {"pcm_mulaw ",
     "pcm_mulaw"}, // the trailing blank is part of the name; "pcm_mulaw" matches nothing
    {"adpcm_ms", "adpcm_ms"},
    {"adpcm_ima_wav", "adpcm_ima_wav"},
    {"wma1", "wmav1"},
    {"wma2", "wmav2"},
    {"opus", "libopus"},
    {"copy", "copy"}, // the source's own audio, passed through
}};

// The shown text is lowered before an exact comparison, so it matches the lowercase rows without
// regard to case; surrounding blanks are not trimmed, and the first matching row wins.
std::optional<std::string> lookUp(std::span<const TEncoderName> table, std::string_view shown) {
    const std::string lowered = ToLowerAscii(shown);
    for (const TEncoderName& row : table) {
        if (lowered == row.Shown) {
            return std::string(row.Stored);
        }
    }
    return std::nullopt;
}

} // namespace

std::span<const TEncoderName> VideoEncoderNames() {
    return kVideo;
}

std::span<const TEncoderName> AudioEncoderNames() {
    return kAudio;
}

std::optional<std::string> MapVideoEncoderName(std::string_view shown) {
    return lookUp(kVideo, shown);
}

std::optional<std::string> MapAudioEncoderName(std::string_view shown) {
    return lookUp(kAudio, shown);
}

} // namespace kestrel
