// What the encoding parameter boxes accept (typed keys, texts on leaving a box) and which keys a
// set of shown choices stores for a profile.
#pragma once

#include "ProfileStore.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrel {

// The four boxes that take typed text.
enum class TEditableBox { FrameSize, VideoBitRate, SampleRate, AudioBitRate };

enum class TKeyVerdict {
    Accept,
    Refuse,             // refused with the system beep
    RefuseNotNumerical, // "Please enter numerical." is shown, then refused with the beep
};

inline constexpr char kBackspace = '\b';
inline constexpr char kNotNumericalMessage[] = "Please enter numerical.";

// Whether a typed character (one character, kBackspace for backspace) may enter a box that
// holds `text`. Keys that type nothing (arrows, Tab, Enter, shortcuts) never reach this filter.
TKeyVerdict FilterKey(TEditableBox box, std::string_view text, char32_t key);

struct TLeaveCheck {
    enum class TResult {
        Accepted,
        Invalid,   // Message is shown and the box's second item selected
        Corrected, // Message is shown in the box "Input Error!" and the text becomes Corrected
    };
    TResult Result = TResult::Accepted;
    std::string Message;
    std::string Corrected;
};

inline constexpr char kCorrectionCaption[] = "Input Error!";

// The check run when the user leaves a box (and again by OK). Besides the plain rules, a
// negative frame size is invalid, and a bit rate whose value in bit/s does not fit in 32 bits.
TLeaveCheck CheckLeavingText(TEditableBox box, std::string_view text);

// What one box shows: its item count, the shown item's index (-1 for none or for typed text)
// and its text.
struct TShownBox {
    int ItemCount = 0;
    int Index = -1;
    std::string Text;
};

// Everything the boxes show.
struct TShownChoices {
    TShownBox VideoSize;
    TShownBox VideoBitRate;
    TShownBox FrameRate;
    TShownBox VideoEncoder;
    TShownBox AudioBitRate;
    TShownBox SampleRate;
    TShownBox AudioEncoder;
    TShownBox Channel;
    TShownBox Volume;
    TShownBox Quality;
    TShownBox Speed;
    TShownBox Deinterlace;
    TShownBox Crop;
    int ZoomIndex = -1;

    const TShownBox& Box(const profilekeys::TParameterKeys& keys) const;
    TShownBox& Box(const profilekeys::TParameterKeys& keys);
};

using TChoiceWrites = std::vector<std::pair<std::string, std::string>>;

// The keys and values stored for the shown choices, in the order they are written (a key may
// come twice; the later value wins). A box that has items but shows none keeps its stored keys;
// a picture setting's box without items stores nothing.
// The H.264 extras are read from the profile's definition.
TChoiceWrites ChoiceWrites(const TShownChoices& shown, std::string_view displayName,
                           const TProfileStore& store, int code);

// The H.264 extras of a profile's definition that are copied into its choices.
TChoiceWrites H264Extras(const TProfileStore& store, int code);

// Index of a stored "paraZoom" word in the zoom box: "full", "lbox", "pan", "center" give 0..3
// (matched without case); any other word reads as the default "full".
int ZoomIndex(std::string_view word);

} // namespace kestrel
