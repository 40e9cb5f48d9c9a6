// What the encoding parameter boxes accept (typed keys, texts on leaving a box) and which keys a
// set of shown choices stores for a profile.
#include "ParameterChoices.h"

#include "EncoderNames.h"
#include "common/NumberText.h"
#include "common/TextUtil.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kestrel {

using namespace profilekeys;

namespace {

bool isDigit(char32_t key) {
    return key >= U'0' && key <= U'9';
}

// Bit rates are typed in kbit/s and handed to the engine in bit/s as 32-bit integers.
bool fitsInBits(double kbps) {
    // The typed kbit/s value is truncated to whole bit/s and must fit a signed 32-bit integer;
    // 2147483.647 fits, while 2147484 gives 2147484000 and fails.
    const double bits = std::trunc(kbps * 1000);
    return bits >= std::numeric_limits<std::int32_t>::min() &&
           bits <= std::numeric_limits<std::int32_t>::max();
}

// An Invalid verdict carries only the message, with no corrected text.
TLeaveCheck invalid(const char* message) {
    return {TLeaveCheck::TResult::Invalid, message, {}};
}

TLeaveCheck checkFrameSize(std::string_view text) {
    // Any text containing kAsSource, after lowercasing, passes as it stands, whatever else it
    // holds.
    if (ToLowerAscii(text).find(kAsSource) != std::string::npos) {
        return {};
    }
    static constexpr char kInvalid[] = "Frame Size is not a valid value!";
    // The last 'x' splits the text, so width is everything before it and height everything after;
    // a missing or unparsable part, or a negative one, is invalid.
    const std::size_t x = text.rfind('x');
    if (x == std::string_view::npos) {
        return invalid(kInvalid);
    }
    const auto width = ParseInt32(text.substr(0, x));
    const auto height = ParseInt32(text.substr(x + 1));
    if (!width || !height || *width < 0 || *height < 0) {
        return invalid(kInvalid);
    }
    // Rounds down to an even number, and a result of 0 becomes 2; 721 gives 720, while 0 and 1
    // both give 2.
    const auto even = [](std::int32_t value) { return value / 2 * 2 == 0 ? 2 : value / 2 * 2; };
    // Only even, non-zero sizes are accepted unchanged; otherwise both sides are rounded, so
    // "721x0" is corrected to "720x2".
    if (*width % 2 == 0 && *height % 2 == 0 && *width != 0 && *height != 0) {
        return {};
    }
    TLeaveCheck result;
    result.Result = TLeaveCheck::TResult::Corrected;
    result.Corrected = std::to_string(even(*width)) + "x" + std::to_string(even(*height));
    result.Message = "Frame Size must be a multiple of 2.\nThe correct value:" + result.Corrected;
    return result;
}

} // namespace

TKeyVerdict FilterKey(TEditableBox box, std::string_view text, char32_t key) {
    // Digits and backspace pass in every box.
    if (isDigit(key) || key == static_cast<char32_t>(kBackspace)) {
        return TKeyVerdict::Accept;
    }
    if (box == TEditableBox::FrameSize) {
        // In the frame size box, the first key of an empty text passes whatever it is; after that,
        // only a single 'x' is added.
        if (text.empty() || (key == U'x' && text.find('x') == std::string_view::npos)) {
            return TKeyVerdict::Accept;
        }
        return TKeyVerdict::Refuse;
    }
    return TKeyVerdict::RefuseNotNumerical;
}

TLeaveCheck CheckLeavingText(TEditableBox box, std::string_view text) {
    switch (box) {
    case TEditableBox::FrameSize:
        return checkFrameSize(text);
    case TEditableBox::VideoBitRate: {
        const auto value = ParseInt32(text);
        // Only whole numbers pass here, and they must still fit once multiplied by 1000; "3000000"
        // kbit/s would be 3e9 bit/s and is refused.
        if (text == kAsSource || (value && fitsInBits(*value))) {
            return {};
        }
        return invalid("Video BitRate is not a valid value!");
    }
    case TEditableBox::SampleRate:
        // Any integer text passes, with no range check.
        if (text == kAsSource || IsInteger(text)) {
            return {};
        }
        return invalid("Audio SampleRate is not a valid value!");
    case TEditableBox::AudioBitRate: {
        const auto value = ParseDecimal(text);
        // Decimals are allowed, matching how the builder reads them; "12.2" is 12200 bit/s.
        if (text == kAsSource ||
            ((IsInteger(text) || IsFloat(text)) && value && fitsInBits(*value))) {
            return {};
        }
        return invalid("Audio BitRate is not a valid value!");
    }
    }
    // A box not listed above has no check on leaving.
    return {};
}

const TShownBox& TShownChoices::Box(const TParameterKeys& keys) const {
    const std::string_view index = keys.Index;
    // Boxes are matched by their Index key; keys that match none of the listed ones land on
    // Volume.
    return index == kVideoSize.Index      ? VideoSize
           : index == kVideoBitRate.Index ? VideoBitRate
           : index == kFrameRate.Index    ? FrameRate
           : index == kVideoEncoder.Index ? VideoEncoder
           : index == kAudioBitRate.Index ? AudioBitRate
           : index == kSampleRate.Index   ? SampleRate
           : index == kAudioEncoder.Index ? AudioEncoder
           : index == kChannel.Index      ? Channel
           : index == kQuality.Index      ? Quality
           : index == kSpeed.Index        ? Speed
           : index == kDeinterlace.Index  ? Deinterlace
           : index == kCrop.Index         ? Crop
                                          : Volume;
}

TShownBox& TShownChoices::Box(const TParameterKeys& keys) {
    // Reuses the const lookup; dropping const is sound because this overload is reached only
    // through a non-const object.
    return const_cast<TShownBox&>(std::as_const(*this).Box(keys));
}

TChoiceWrites H264Extras(const TProfileStore& store, int code) {
    TChoiceWrites out;
    // Each extra is copied only when stored and meaningful: paraBitExact only as "true" in any
    // case, paraCoder as an integer of 0 or more, and the rest as positive integers.
    for (const char* key : kH264Extras) {
        const std::string value = store.Definition(code, key, "");
        if (value.empty()) {
            continue;
        }
        const auto number = ParseInt32(value, true);
        const std::string_view name = key;
        const bool copy = name == "paraBitExact" ? ToLowerAscii(value) == "true"
                          : name == "paraCoder"  ? number && *number >= 0
                                                 : number && *number > 0;
        if (copy) {
            out.emplace_back(key, value);
        }
    }
    return out;
}

TChoiceWrites ChoiceWrites(const TShownChoices& shown, std::string_view displayName,
                           const TProfileStore& store, int code) {
    // A box with items that shows none (a stored index beyond a shortened list) has nothing to
    // say; writing its empty text would wipe a working value.
    const auto showsNothing = [&](const TParameterKeys& keys) {
        const TShownBox& box = shown.Box(keys);
        return box.ItemCount > 0 && box.Index < 0 && box.Text.empty();
    };
    const auto text = [&](TChoiceWrites& out, const TParameterKeys& keys) {
        if (!showsNothing(keys)) {
            out.emplace_back(keys.Value, shown.Box(keys).Text);
        }
    };

    TChoiceWrites out;
    // The description comes first, followed by the index of every parameter box that shows
    // something.
    out.emplace_back(kDescription, std::string(displayName));
    for (const TParameterKeys& keys : kParameters) {
        if (!showsNothing(keys)) {
            out.emplace_back(keys.Index, std::to_string(shown.Box(keys).Index));
        }
    }
    text(out, kVideoSize);
    text(out, kVideoBitRate);
    text(out, kFrameRate);
    // The zoom word is written only when the index names one.
    if (const auto zoom = ZoomParam(shown.ZoomIndex)) {
        out.emplace_back(kParaZoom, *zoom);
    }
    // An encoder name matching no row writes nothing, so the stored encoder stays; the H.264
    // extras follow only for the "h264" item.
    if (const auto video = MapVideoEncoderName(shown.VideoEncoder.Text)) {
        out.emplace_back(kVideoEncoder.Value, *video);
        if (ToLowerAscii(shown.VideoEncoder.Text) == "h264") {
            const TChoiceWrites extras = H264Extras(store, code);
            out.insert(out.end(), extras.begin(), extras.end());
        }
    }
    for (const TParameterKeys& keys : kPictureParameters) {
        const TShownBox& box = shown.Box(keys);
        // A picture box with no items belongs to a profile that does not offer that setting, so
        // neither its index nor its value is written.
        if (box.ItemCount == 0 || showsNothing(keys)) {
            continue;
        }
        out.emplace_back(keys.Index, std::to_string(box.Index));
        if (const auto value = PictureParam(keys, box.Text)) {
            out.emplace_back(keys.Value, *value);
        }
    }
    text(out, kSampleRate);
    text(out, kAudioBitRate);
    if (const auto channel = ChannelParam(shown.Channel.Text)) {
        out.emplace_back(kChannel.Value, *channel);
    }
    if (const auto volume = VolumeParam(shown.Volume.Text)) {
        out.emplace_back(kVolume.Value, *volume);
    }
    if (const auto audio = MapAudioEncoderName(shown.AudioEncoder.Text)) {
        out.emplace_back(kAudioEncoder.Value, *audio);
        // GSM entries for 8000 Hz and one channel are added after the box's own sample rate and
        // channel entries.
        if (*audio == "libgsm") {
            out.emplace_back(kSampleRate.Value, "8000");
            out.emplace_back(kChannel.Value, "1");
        }
    }
    return out;
}

int ZoomIndex(std::string_view word) {
    // Only indexes 0 to 3 are tried, and ZoomParam is dereferenced for each of them; a word
    // matching none gives 0.
    for (int index = 0; index < 4; ++index) {
        if (EqualsNoCase(word, *ZoomParam(index))) {
            return index;
        }
    }
    return 0;
}

} // namespace kestrel
