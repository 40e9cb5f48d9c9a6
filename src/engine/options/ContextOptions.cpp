// Setting one named option on a library object, the way every generic option is set.
#include "ContextOptions.h"

#include "engine/media/MediaApi.h"

namespace kestrel {

// Video, audio and subtitle kinds map to their AV_OPT_FLAG parameter flag. Every other kind gets
// 0, which requires no flag.
int KindOptionFlags(TMediaKind kind) {
    switch (kind) {
    case TMediaKind::Video:
        return AV_OPT_FLAG_VIDEO_PARAM;
    case TMediaKind::Audio:
        return AV_OPT_FLAG_AUDIO_PARAM;
    case TMediaKind::Subtitle:
        return AV_OPT_FLAG_SUBTITLE_PARAM;
    default:
        return 0;
    }
}

TOptionResult SetContextOption(void* object, void* privateOptions, int flags,
                               const std::string& name, const std::string& value) {
    // Private options are tried before the object, and null targets are skipped. The first target
    // whose option table knows the name decides the result. If av_opt_set fails there, the result
    // is Refused and the other target is not tried.
    for (void* target : {privateOptions, object}) {
        if (target != nullptr &&
            av().util.av_opt_find(target, name.c_str(), nullptr, flags, 0) != nullptr) {
            return av().util.av_opt_set(target, name.c_str(), value.c_str(), 0) < 0
                       ? TOptionResult::Refused
                       : TOptionResult::Set;
        }
    }
    return TOptionResult::NotFound;
}

} // namespace kestrel
