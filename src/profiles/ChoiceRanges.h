// The values each stored encoding choice may take, shared by the option builder (which ignores a
// stored value outside them) and kestrel-cli's --set (which refuses it).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

// Why `value` cannot be used for the choice `key`, or nothing when it can. An empty value and
// "as source" always can (they mean "not chosen"); a key that nothing reads gives
// "no setting of that name is used". Encoder names are checked when the encoder opens.
std::optional<std::string> ChoiceValueProblem(std::string_view key, std::string_view value);

// "<key> \"<value>\" <problem>; it is ignored", the value cut to a readable length.
std::string IgnoredChoiceText(std::string_view key, std::string_view value,
                              const std::string& problem);

} // namespace kestrel
