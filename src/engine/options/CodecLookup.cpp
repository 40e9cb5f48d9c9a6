// Finding encoders and decoders by name, with the messages users see when a name is wrong.
#include "CodecLookup.h"

#include "common/TextUtil.h"
#include "engine/component/Transcoder.h"
#include "engine/media/EngineException.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"

namespace kestrel {

// Checks run in a fixed order: the codec exists, then its media type matches, then experimental
// use is allowed. Encoder names first pass through ResolveEncoderName and are logged when
// replaced. Both error messages quote the name the user gave, not the replacement. Experimental
// codecs are refused whenever strictness is above FF_COMPLIANCE_EXPERIMENTAL.
const AVCodec* FindCodecByName(const std::string& name, AVMediaType type, bool encoder,
                               int strictness) {
    if (name.empty()) {
        return nullptr;
    }
    const char* what = encoder ? "encoder" : "decoder";
    std::string lookup = name;
    if (encoder) {
        lookup = ResolveEncoderName(name);
        if (lookup != name) {
            TEngineLogger::GlobalLogger().LogFmt(nullptr, TLogLevel::llInfo,
                                                 "Using the %s '%s' in place of '%s'", what,
                                                 lookup.c_str(), name.c_str());
        }
    }
    const AVCodec* codec = encoder ? av().codec.avcodec_find_encoder_by_name(lookup.c_str())
                                   : av().codec.avcodec_find_decoder_by_name(lookup.c_str());
    if (codec == nullptr) {
        throw EngineException(StrFormat("Unknown %s '%s'", what, name.c_str()));
    }
    if (codec->type != type) {
        throw EngineException(StrFormat("Invalid %s type '%s'", what, name.c_str()));
    }
    if ((codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) != 0 &&
        strictness > FF_COMPLIANCE_EXPERIMENTAL) {
        std::string message = StrFormat(
            "%s '%s' is experimental and might produce bad results.\r\nAdd '-strict "
            "experimental' if you want to use it.",
            what, codec->name);
        // Looks up the default codec for the same codec id. It is suggested only if it exists and
        // is not experimental itself, so the message never points to another experimental codec.
        const AVCodec* other = encoder ? av().codec.avcodec_find_encoder(codec->id)
                                       : av().codec.avcodec_find_decoder(codec->id);
        if (other != nullptr && (other->capabilities & AV_CODEC_CAP_EXPERIMENTAL) == 0) {
            message += StrFormat("\r\nOr use the non experimental %s '%s'.", what, other->name);
        }
        throw EngineException(message);
    }
    return codec;
}

} // namespace kestrel
