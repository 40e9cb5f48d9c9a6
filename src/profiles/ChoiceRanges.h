// The values each stored encoding choice may take, shared by the option builder (which ignores a
// stored value outside them) and kestrel-cli's --set (which refuses it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// Why `value` cannot be used for the choice `key`, or nothing when it can. An empty value and
// "as source" always can (they mean "not chosen"); a key that nothing reads gives
// "no setting of that name is used". A video encoder must be one the profiles store (blank is
// the profile's own); audio encoder names are checked when the encoder opens.
std::optional<std::string> ChoiceValueProblem(std::string_view key, std::string_view value);

// What ChoiceValueProblem says of a value read from the settings file, for the keys the option
// builder checks there: frame rate, the number sides of sizes written as WxH (a side that is no
// number is the source's, other size texts get the builder's own question), video encoder,
// channels, sample rate and volume.
std::optional<std::string> StoredChoiceProblem(std::string_view key, std::string_view value);

// Whether the video encoder takes a constant quality and a speed preset.
bool IsQualityEncoder(std::string_view encoder);

// Why a stored "paraQuality" or "paraSpeed" cannot be used with the video encoder, naming the
// encoder's range, or nothing when it can. Empty and, for the quality, "bit rate" always can.
std::optional<std::string> EncoderChoiceProblem(std::string_view encoder, std::string_view key,
                                                std::string_view value);

// Lowers a channel count or moves a sample rate (-1: not chosen) to what the audio encoder takes,
// with one sentence for each change.
std::vector<std::string> FitAudioToEncoder(std::string_view encoder, std::int32_t& channels,
                                           std::int32_t& sampleRate);

// "<key> \"<value>\" <problem>; it is ignored", the value cut to a readable length.
std::string IgnoredChoiceText(std::string_view key, std::string_view value,
                              const std::string& problem);

} // namespace kestrel
