// The "target" shortcut: VCD, SVCD, DVD and DV settings for PAL, NTSC or film.
#include "engine/component/Transcoder.h"
#include "engine/media/EngineException.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"

#include <cmath>

namespace kestrel {
namespace {

// The television norm a target is built for; Film shares NTSC sizes and GOP length but runs at
// 24000/1001.
enum class TNorm { Pal, Ntsc, Film };

// Takes a frame rate in thousandths of a frame per second: 25 gives 25000 (PAL), 30000/1001 gives
// 29970.03, rounded to 29970, and 24000/1001 gives 23976 (both NTSC, never Film). Any other value,
// such as 24 giving 24000, leaves decided false and returns Pal only as a placeholder.
TNorm normFromRate(long rounded, bool& decided) {
    decided = true;
    if (rounded == 25000) {
        return TNorm::Pal;
    }
    if (rounded == 23976 || rounded == 29970) {
        return TNorm::Ntsc;
    }
    decided = false;
    return TNorm::Pal;
}

} // namespace

// Sets codecs, format, size, rate, bit rates and audio for a target type. The norm is taken from
// norm when it is exactly "pal", "ntsc" or "film"; otherwise it is guessed from the pending frame
// rate, then from the inputs' video streams, then from fallbackNorm.
void TCustomTranscoder::ApplyTarget(const std::string& type, const std::string& norm,
                                    const std::string& fallbackNorm) {
    TPendingSettings& p = m_pending;
    TEngineLogger& log = TEngineLogger::GlobalLogger();

    TNorm chosen = TNorm::Pal;
    if (norm == "pal") {
        chosen = TNorm::Pal;
    } else if (norm == "ntsc") {
        chosen = TNorm::Ntsc;
    } else if (norm == "film") {
        chosen = TNorm::Film;
    } else {
        // Guessing needs a pending frame rate: with a zero denominator (0/0 means not set) the
        // call throws before any input is looked at.
        if (p.FrameRate.den == 0) {
            throw EngineException("frame_rate is invalid.");
        }
        bool decided = false;
        chosen = normFromRate(std::lround(av_q2d(p.FrameRate) * 1000), decided);
        // Scans video streams with a positive average frame rate until one decides the norm;
        // streams whose rate decides nothing leave decided false, and the scan goes on.
        for (const TInputFile& input : m_inputFiles) {
            for (unsigned i = 0; !decided && i < input.Context->nb_streams; ++i) {
                const AVStream* stream = input.Context->streams[i];
                if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                    stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0) {
                    chosen = normFromRate(std::lround(av_q2d(stream->avg_frame_rate) * 1000),
                                          decided);
                }
            }
        }
        if (!decided) {
            // Only "film" and "ntsc" are recognised here; any other fallback value means PAL.
            chosen = fallbackNorm == "film"   ? TNorm::Film
                     : fallbackNorm == "ntsc" ? TNorm::Ntsc
                                              : TNorm::Pal;
        }
        if (p.Verbose > 0) {
            log.LogFmt(this, TLogLevel::llVerbose, "Assuming %s for target.",
                       chosen == TNorm::Pal ? "PAL" : "NTSC");
        }
    }

    const bool pal = chosen == TNorm::Pal;
    const std::string rate = pal ? "25" : chosen == TNorm::Ntsc ? "30000/1001" : "24000/1001";
    // Sets an aspect ratio only when none is pending, and through ApplyOption so it is parsed like
    // a user's "aspect" option.
    const auto assumeAspect = [&](const char* aspect) {
        if (p.FrameAspect == 0) {
            log.LogFmt(this, TLogLevel::llInfo, "Assuming %s for aspect ratio", aspect);
            ApplyOption("aspect", aspect);
        }
    };

    // Size and rate go through ApplyOption so the option table parses them; GOP, bit rates, buffer
    // and muxing values go straight to SetGenericOption.
    if (type == "vcd") {
        SetCodecName(TMediaKind::Video, "mpeg1video");
        SetCodecName(TMediaKind::Audio, "mp2");
        SetForcedFormat("vcd");
        ApplyOption("s", pal ? "352x288" : "352x240");
        ApplyOption("r", rate);
        // A GOP of 15 pictures for PAL and 18 for NTSC and film.
        SetGenericOption("g", pal ? "15" : "18");
        SetGenericOption("b", "1150000");
        SetGenericOption("maxrate", "1150000");
        SetGenericOption("minrate", "1150000");
        SetGenericOption("bufsize", "327680");
        SetGenericOption("ab", "224000");
        // VCD always forces 44100 Hz stereo, whereas SVCD and DVD only turn mono into stereo and
        // keep any other channel count.
        p.AudioSampleRate = 44100;
        p.AudioChannels = 2;
        SetGenericOption("packetsize", "2324");
        SetGenericOption("muxrate", "1411200");
        // Two sectors of preload, as the VCD standard asks: (36000 + 3 × 1200) / 90000.
        p.MuxPreload = (36000 + 3 * 1200) / 90000.0f;
        assumeAspect("4:3");
    } else if (type == "svcd") {
        SetCodecName(TMediaKind::Video, "mpeg2video");
        SetCodecName(TMediaKind::Audio, "mp2");
        SetForcedFormat("svcd");
        ApplyOption("s", pal ? "480x576" : "480x480");
        ApplyOption("r", rate);
        SetGenericOption("g", pal ? "15" : "18");
        SetGenericOption("b", "2040000");
        SetGenericOption("maxrate", "2516000");
        SetGenericOption("minrate", "0");
        SetGenericOption("bufsize", "1835008");
        SetGenericOption("flags", "+scan_offset");
        SetGenericOption("ab", "224000");
        p.AudioSampleRate = 44100;
        SetGenericOption("packetsize", "2324");
        if (p.AudioChannels == 1) {
            p.AudioChannels = 2;
        }
        assumeAspect("4:3");
    } else if (type == "dvd") {
        SetCodecName(TMediaKind::Video, "mpeg2video");
        SetCodecName(TMediaKind::Audio, "ac3");
        SetForcedFormat("dvd");
        ApplyOption("s", pal ? "720x576" : "720x480");
        ApplyOption("r", rate);
        SetGenericOption("g", pal ? "15" : "18");
        SetGenericOption("b", "6000000");
        SetGenericOption("maxrate", "9000000");
        SetGenericOption("minrate", "0");
        SetGenericOption("bufsize", "1835008");
        SetGenericOption("packetsize", "2048");
        SetGenericOption("muxrate", "10080000");
        SetGenericOption("ab", "448000");
        p.AudioSampleRate = 48000;
        if (p.AudioChannels == 1) {
            p.AudioChannels = 2;
        }
        assumeAspect("16:9");
    } else if (type == "dv" || type == "dv50") {
        SetForcedFormat("dv");
        ApplyOption("s", pal ? "720x576" : "720x480");
        ApplyOption("pix_fmt", type == "dv50" ? "yuv422p" : pal ? "yuv420p" : "yuv411p");
        ApplyOption("r", rate);
        p.AudioSampleRate = 48000;
        p.AudioChannels = 2;
    } else {
        // Every setting above happens inside a type branch, so an unknown type throws with the
        // pending settings unchanged.
        throw EngineException("Unknown target type");
    }
}

} // namespace kestrel
