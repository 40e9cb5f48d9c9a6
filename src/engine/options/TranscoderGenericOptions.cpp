// The generic codec, format and scaler options of a task.
#include "ContextOptions.h"
#include "LegacyOptions.h"
#include "common/TextUtil.h"
#include "engine/component/Transcoder.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"

namespace kestrel {

bool TCustomTranscoder::SetGenericOption(const std::string& name, const std::string& value) {
    const std::string trimmedName(TrimBlanks(name));
    const std::string trimmedValue(TrimBlanks(value));
    // A blank name or value is rejected before any translation, returning false without a log
    // entry.
    if (trimmedName.empty() || trimmedValue.empty()) {
        return false;
    }
    // A value known to be legacy is translated at once. Otherwise the pair is tried as given, and
    // the name goes through legacy translation only when no context takes it.
    TLegacyTranslation translation = TranslateLegacyValue(trimmedName, trimmedValue);
    if (!translation.Legacy) {
        // Not found under today's names: maybe an old name.
        if (setGenericOptionOnce(trimmedName, trimmedValue)) {
            return true;
        }
        translation = TranslateLegacyName(trimmedName, trimmedValue);
        if (!translation.Legacy) {
            return false;
        }
    }
    // Options with no counterpart are only logged as warnings; they are never set.
    for (const std::string& ignored : translation.Ignored) {
        TEngineLogger::GlobalLogger().LogFmt(this, TLogLevel::llWarning,
                                             "Option %s has no equivalent any more; ignored",
                                             ignored.c_str());
    }
    bool ok = true;
    for (const auto& [newName, newValue] : translation.Options) {
        // Setting the option first means every translated option is tried even after a failure.
        // The result is false if any one failed.
        ok = setGenericOptionOnce(newName, newValue) && ok;
    }
    return ok;
}

bool TCustomTranscoder::setGenericOptionOnce(const std::string& name, const std::string& value) {
    // Logs and returns false, so each refusal below can be written as return refused().
    const auto refused = [&] {
        TEngineLogger::GlobalLogger().LogFmt(this, TLogLevel::llError,
                                             "Invalid value \"%s\" for option \"%s\"",
                                             value.c_str(), name.c_str());
        return false;
    };
    // A value meant for one kind may not suit another ("profile=baseline" is an H.264 word, not
    // an audio profile): it fails only when no kind takes it. The video bit-rate names keep to
    // video, as they always did; today's libraries offer them to audio encoders too.
    const bool videoOnly = name == "b" || name == "bt";
    bool found = false;
    bool refusedByCodec = false;
    // Every kind's codec context is tried without stopping. A value set on any kind counts, so a
    // word that suits only one kind still succeeds.
    for (std::size_t kind = 0; kind < kMediaKindCount; ++kind) {
        if (videoOnly && static_cast<TMediaKind>(kind) != TMediaKind::Video) {
            continue;
        }
        AVCodecContext* context = m_contexts.Codec[kind].get();
        const TOptionResult result =
            SetContextOption(context, context->priv_data,
                             KindOptionFlags(static_cast<TMediaKind>(kind)), name, value);
        found = found || result == TOptionResult::Set;
        refusedByCodec = refusedByCodec || result == TOptionResult::Refused;
    }
    // When a codec refused the value and none took it, it is rejected without trying the format or
    // scaler. A name no codec knows goes on to them.
    if (!found && refusedByCodec) {
        return refused();
    }
    std::string appliedName = name;
    std::optional<TMediaKind> onlyFor;
    if (videoOnly) {
        onlyFor = TMediaKind::Video;
    }
    if (!found) {
        AVFormatContext* format = m_contexts.Format.get();
        // Tried in order: the format context with its private options, then the scaler with none.
        // The first Set wins and a Refused stops the search.
        const std::pair<void*, void*> holders[] = {{format, format->priv_data},
                                                   {m_contexts.Scaler.get(), nullptr}};
        for (const auto& [object, privateOptions] : holders) {
            const TOptionResult result = SetContextOption(object, privateOptions, 0, name, value);
            if (result == TOptionResult::Refused) {
                return refused();
            }
            if (result == TOptionResult::Set) {
                found = true;
                break;
            }
        }
    }
    // Fallback for prefixed names: "vprofile" is retried as "profile" on the video context only. A
    // one-letter name is never split, and a first letter other than a, v or s adds nothing.
    if (!found && name.size() > 1) {
        // "vtag"-style names: the first letter picks the kind.
        const char first = name.front();
        const TMediaKind kind = first == 'a'   ? TMediaKind::Audio
                                : first == 'v' ? TMediaKind::Video
                                               : TMediaKind::Subtitle;
        if (first == 'a' || first == 'v' || first == 's') {
            appliedName = name.substr(1);
            onlyFor = kind;
            AVCodecContext* context = OptionContext(kind);
            const TOptionResult result = SetContextOption(
                context, context->priv_data, KindOptionFlags(kind), appliedName, value);
            if (result == TOptionResult::Refused) {
                return refused();
            }
            found = result == TOptionResult::Set;
        }
    }
    if (!found) {
        return false;
    }
    // Records the name actually set, stripped of any kind prefix, along with the only kind it
    // applies to: Video for "b" and "bt", or the prefix's kind.
    m_contexts.Applied.push_back({appliedName, value, onlyFor});
    // Any nonzero debug value on the video codec or the format context raises the global logger to
    // debug level.
    if (OptionContext(TMediaKind::Video)->debug != 0 || m_contexts.Format->debug != 0) {
        TEngineLogger::GlobalLogger().SetLogLevel(TLogLevel::llDebug);
    }
    return true;
}

} // namespace kestrel
