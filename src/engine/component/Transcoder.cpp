// One conversion task: initialisation and the generic option contexts.
#include "Transcoder.h"

#include "engine/conversion/Conversion.h"
#include "engine/media/EngineException.h"
#include "engine/media/EngineLocks.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"
#include "engine/options/ContextOptions.h"

namespace kestrel {
namespace {

struct TSuccessor {
    const char* name;
    const char* successor;
    // Example: "libfaac" becomes "aac" only while libfaac itself cannot be found.
    bool onlyWhenMissing; // keep the old name while the libraries still have it
};

// "vorbis" still exists but is experimental and refuses to open by default.
constexpr TSuccessor kSuccessors[] = {
    {"libfaac", "aac", true},
    {"vorbis", "libvorbis", false},
    {"libxvid", "mpeg4", true},
};

bool hasEncoder(const std::string& name) {
    return av().codec.avcodec_find_encoder_by_name(name.c_str()) != nullptr;
}

} // namespace

// Example: for "vorbis", the row matches and libvorbis exists, so "libvorbis" is returned even
// though vorbis exists. For "libxvid" with libxvid installed, the onlyWhenMissing test fails and
// "libxvid" comes back. Any name whose successor is absent is returned unchanged. Comparison is
// case-sensitive.
std::string ResolveEncoderName(const std::string& name) {
    for (const TSuccessor& row : kSuccessors) {
        if (name == row.name && hasEncoder(row.successor) &&
            !(row.onlyWhenMissing && hasEncoder(name))) {
            return row.successor;
        }
    }
    return name;
}

TCustomTranscoder::TCustomTranscoder() = default;

// The done flags are waited for before joining, and both threads are finished before cleanUp frees
// the files and contexts they use.
TCustomTranscoder::~TCustomTranscoder() {
    if (m_working) {
        StopTask(true);
    }
    waitFor(m_terminatorDone);
    waitFor(m_workerDone);
    if (m_worker.joinable()) {
        m_worker.join();
    }
    if (m_terminator.joinable()) {
        m_terminator.join();
    }
    cleanUp();
}

// Checked before any state is touched, so a missing library leaves the previous configuration
// intact.
void TCustomTranscoder::Initialize() {
    if (av().codec.avcodec_alloc_context3 == nullptr || av().format.avformat_alloc_context ==
                                                            nullptr ||
        av().scale.sws_alloc_context == nullptr) {
        throw EngineException("Engine libraries are not loaded.");
    }
    cleanUp();
    // Replacing the chain destroys the old one, which releases every context its libraries
    // configured.
    m_hookChain = std::make_unique<TFrameHookChain>();
    m_join = false;
    m_pending = TPendingSettings{};
    m_working = m_finished = m_terminated = m_stopRequested = m_errorOccurred = false;
    m_lastError.clear();
    {
        // Taken because ExceptionMsg may be read from other threads.
        TEngineLockGuard lock(m_errorMutex);
        m_exceptionMsg.clear();
    }
    // Emptied before rebuilding, so the fresh contexts receive no earlier options. The reset
    // pending settings name no codec, so every kind gets a context without an encoder.
    m_contexts.Applied.clear();
    for (std::size_t kind = 0; kind < kMediaKindCount; ++kind) {
        rebuildCodecContext(static_cast<TMediaKind>(kind));
    }
    rebuildFormatContext();
    m_contexts.Scaler.reset(av().scale.sws_alloc_context());
    if (!m_contexts.Scaler) {
        throw EngineException("av_mallocz fail");
    }
    m_totalDuration = -1;
}

AVCodecContext* TCustomTranscoder::OptionContext(TMediaKind kind) const {
    return m_contexts.Codec[static_cast<std::size_t>(kind)].get();
}

void TCustomTranscoder::SetCodecName(TMediaKind kind, const std::string& value) {
    if (value.empty()) {
        return;
    }
    TKindSettings& settings = m_pending.Kind(kind);
    settings.CodecName.clear();
    // "copy" leaves CodecName empty, so the rebuilt context has no encoder and no private options.
    if (value == "copy") {
        settings.StreamCopy = true;
    } else {
        settings.CodecName = value;
    }
    rebuildCodecContext(kind);
}

void TCustomTranscoder::SetForcedFormat(const std::string& name) {
    m_pending.ForcedFormat = name;
    rebuildFormatContext();
}

void TCustomTranscoder::rebuildCodecContext(TMediaKind kind) {
    const std::string& codecName = m_pending.Kind(kind).CodecName;
    const AVCodec* encoder =
        codecName.empty()
            ? nullptr
            : av().codec.avcodec_find_encoder_by_name(ResolveEncoderName(codecName).c_str());
    // A null encoder yields a context with only the generic codec options.
    CodecContextPtr context(av().codec.avcodec_alloc_context3(encoder));
    if (!context) {
        throw EngineException("av_mallocz fail");
    }
    // The options set so far carry over; those the new encoder lacks simply stay out.
    copyGenericOptions(context.get(), context->priv_data, KindOptionFlags(kind), kind);
    // Assigned last, so a failed allocation keeps the previous context.
    m_contexts.Codec[static_cast<std::size_t>(kind)] = std::move(context);
}

void TCustomTranscoder::rebuildFormatContext() {
    // A known output format brings its private options (such as "muxrate").
    AVFormatContext* raw = nullptr;
    const std::string& format = m_pending.ForcedFormat;
    // An empty or unknown format name falls back to a plain context without a format's private
    // options; no error is raised.
    if (format.empty() || av().format.avformat_alloc_output_context2(&raw, nullptr,
                                                                     format.c_str(), nullptr) < 0) {
        raw = av().format.avformat_alloc_context();
    }
    FormatContextPtr context(raw);
    if (!context) {
        throw EngineException("avformat_alloc_context failed");
    }
    copyGenericOptions(context.get(), context->priv_data, 0);
    m_contexts.Format = std::move(context);
}

void TCustomTranscoder::copyGenericOptions(void* object, void* privateOptions, int flags,
                                           std::optional<TMediaKind> kind) const {
    // Options the new context lacks simply stay out.
    for (const TAppliedOption& option : m_contexts.Applied) {
        // Options limited to one kind reach only that kind's codec context. Example: a video-only
        // "vtag" is copied onto the video context, never onto audio, subtitle or format contexts,
        // which pass no kind.
        if (!option.OnlyFor || (kind && *option.OnlyFor == *kind)) {
            SetContextOption(object, privateOptions, flags, option.Name, option.Value);
        }
    }
}

AVFormatContext* TCustomTranscoder::InputContext(int index) const {
    return index >= 0 && index < InputCount() ? m_inputFiles[static_cast<std::size_t>(index)]
                                                    .Context.get()
                                              : nullptr;
}

std::string TCustomTranscoder::ExceptionMsg() const {
    TEngineLockGuard lock(m_errorMutex);
    return m_exceptionMsg;
}

void TCustomTranscoder::recordError(const std::string& message) {
    // Logged before m_errorMutex is taken, because nothing may be called while a leaf lock is
    // held.
    TEngineLogger::GlobalLogger().Log(this, TLogLevel::llQuiet, message);
    TEngineLockGuard lock(m_errorMutex);
    m_exceptionMsg = message;
    m_errorOccurred = true;
}

} // namespace kestrel
