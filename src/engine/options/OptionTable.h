// The option names a task accepts, as one table: field rows that store a value in the pending
// settings, and function rows for the options with logic of their own. A new option is one row
// in OptionTable.cpp, plus its handler in OptionHandlers.cpp when it is a function row; a name
// without a row is a generic option of the libraries.
#pragma once

#include "TranscoderSettings.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrel {

class TMediaComponent;

// What the option rows may ask of the task they configure; called on the configuring thread.
class IOptionTask {
public:
    virtual TPendingSettings& Settings() = 0;
    // "copy" selects stream copy; an empty name is ignored.
    virtual void SetCodecName(TMediaKind kind, const std::string& value) = 0;
    virtual void SetForcedFormat(const std::string& name) = 0;
    virtual bool SetGenericOption(const std::string& name, const std::string& value) = 0;
    virtual AVCodecContext* OptionContext(TMediaKind kind) const = 0;
    virtual void ApplyPreset(const std::string& kind, const std::string& value) = 0;
    virtual void ApplyTarget(const std::string& type, const std::string& norm,
                             const std::string& fallbackNorm) = 0;
    virtual bool AddFrameHook(const std::vector<std::string>& words) = 0;
    // A stream of that kind in the most recent output; raises when no output is open.
    virtual void NewStream(TMediaKind kind) = 0;
    virtual TMediaComponent* LogSender() = 0;

protected:
    ~IOptionTask() = default;
};

// How a row reads its value text.
enum class TValueKind {
    Flag,     // "0" switches off, anything else on
    Switch,   // any value switches on
    Int,      // a 32-bit integer
    Positive, // a 32-bit integer, stored only when above 0
    Int64,
    Decimal,  // "." as the point whatever the locale
    Duration, // a time text of the libraries, stored in microseconds
    Text,     // stored unchanged
    Filters,  // stored only when not empty
    Tag,      // empty: ignored; otherwise exactly four characters
    Own,      // a function row reads it itself
};

struct TOptionRow;
using TOptionHandler = void (*)(IOptionTask& task, const TOptionRow& row, const std::string& value);

template <class T> using TSettingsField = T TPendingSettings::*;
template <class T> using TKindField = T TKindSettings::*;

// Where a row's value goes. Nothing (monostate): the option is accepted and its value still
// read, so a malformed number keeps its error, but it changes nothing.
using TOptionTarget =
    std::variant<std::monostate, TSettingsField<bool>, TSettingsField<int>,
                 TSettingsField<std::int64_t>, TSettingsField<std::uint64_t>, TSettingsField<float>,
                 TSettingsField<double>, TSettingsField<std::string>, TKindField<bool>,
                 TKindField<std::int64_t>, TKindField<std::string>, TKindField<std::uint32_t>,
                 TOptionHandler>;

struct TOptionRow {
    std::string_view Name;
    TValueKind Kind = TValueKind::Own;
    TOptionTarget Target;
    TMediaKind Media = TMediaKind::Video; // the kind a per-kind field or a function row acts on
};

// Every row, in no particular order; names are unique.
std::span<const TOptionRow> OptionRows();

// Applies the row of that name; false when there is none (a generic option then).
bool ApplyOptionRow(IOptionTask& task, const std::string& name, const std::string& value);

} // namespace kestrel
