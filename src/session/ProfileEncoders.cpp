// Whether the loaded libraries have the encoders a profile converts with.
#include "ProfileEncoders.h"

#include "engine/component/Transcoder.h"
#include "engine/media/LibraryLoader.h"
#include "engine/media/MediaApi.h"
#include "profiles/Catalogue.h"
#include "profiles/OptionBuilder.h"

#include <vector>

namespace kestrel {

std::optional<std::string> MissingEncoderMessage(const TProfileStore& store, int profileCode) {
    if (!LibraryLoader().IsLibLoaded(TLibraries::LibAVCodec)) {
        return std::nullopt;
    }
    std::vector<std::string> missing;
    for (const profilekeys::TParameterKeys* keys :
         {&profilekeys::kVideoEncoder, &profilekeys::kAudioEncoder}) {
        const std::string name = StoredOrDefaultChoice(store, profileCode, *keys);
        // Only external libraries can be left out of an FFmpeg build; built-in encoders and
        // the container words some profiles store are always there.
        if (name.rfind("lib", 0) != 0) {
            continue;
        }
        if (av().codec.avcodec_find_encoder_by_name(ResolveEncoderName(name).c_str()) == nullptr) {
            missing.push_back(name);
        }
    }
    if (missing.empty()) {
        return std::nullopt;
    }
    std::string names = missing.front();
    if (missing.size() > 1) {
        names += " and " + missing.back();
    }
    const std::string profile = ProfileName(profileCode).value_or(std::to_string(profileCode));
    return "The installed FFmpeg libraries have no " + names + " encoder, which the profile \"" +
           profile + "\" needs; it cannot convert until FFmpeg is installed with " +
           (missing.size() > 1 ? "them." : "it.");
}

std::set<int> UnavailableProfiles(const TProfileStore& store) {
    std::set<int> codes;
    if (!LibraryLoader().IsLibLoaded(TLibraries::LibAVCodec)) {
        return codes;
    }
    for (const int code : ProfileCodes()) {
        if (MissingEncoderMessage(store, code)) {
            codes.insert(code);
        }
    }
    return codes;
}

} // namespace kestrel
