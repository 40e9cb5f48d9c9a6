// Opening a task's inputs and outputs, and creating output streams from the pending settings.
#include "Transcoder.h"
#include "common/FileAccess.h"
#include "common/TextUtil.h"
#include "engine/media/EngineException.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"
#include "engine/media/UnicodeProtocol.h"
#include "engine/options/CodecLookup.h"
#include "engine/options/ContextOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {
namespace {

// Returns true at the first stream of the asked kind in any input, whether or not that stream is
// discarded; with no inputs it returns false.
bool hasStreamOfKind(const std::vector<TInputFile>& inputs, AVMediaType kind) {
    for (const TInputFile& input : inputs) {
        for (unsigned i = 0; i < input.Context->nb_streams; ++i) {
            if (input.Context->streams[i]->codecpar->codec_type == kind) {
                return true;
            }
        }
    }
    return false;
}

// Bitmap subtitles (DVD subpictures) cannot be turned into text.
bool onlyBitmapSubtitles(const std::vector<TInputFile>& inputs) {
    // True only when at least one subtitle stream exists and every subtitle stream in every input
    // is a bitmap kind; inputs with no subtitle streams give false, so a text-only encoder is then
    // still tried.
    bool any = false;
    for (const TInputFile& input : inputs) {
        for (unsigned i = 0; i < input.Context->nb_streams; ++i) {
            const AVCodecParameters* parameters = input.Context->streams[i]->codecpar;
            if (parameters->codec_type != AVMEDIA_TYPE_SUBTITLE) {
                continue;
            }
            const AVCodecDescriptor* descriptor =
                av().codec.avcodec_descriptor_get(parameters->codec_id);
            // A codec with no descriptor counts as not bitmap, which makes the whole answer false.
            if (descriptor == nullptr || (descriptor->props & AV_CODEC_PROP_BITMAP_SUB) == 0) {
                return false;
            }
            any = true;
        }
    }
    return any;
}

// Turns a display aspect into a sample aspect, sar = aspect × height / width, reduced to a
// fraction with terms up to 255. Example: aspect 16/9 at 720x576 gives 1.7778 × 576 / 720 =
// 1.4222, which is 64/45; aspect 4/3 at the same size gives 16/15.
AVRational aspectToSar(double aspect, int width, int height) {
    // A zero or negative aspect means none is known and yields 0/1.
    if (aspect <= 0) {
        return {0, 1};
    }
    // Without a usable frame size a 4:3 frame is assumed, so the result is aspect × 3 / 4.
    const double sar = width > 0 && height > 0 ? aspect * height / width : aspect * 3 / 4;
    return av().util.av_d2q(sar, 255);
}

// Walks a list ended by the terminator value and returns the item whose distance to the wanted
// value is smallest; the third type parameter is used as a distance function, not a comparison. A
// null list or one that starts with the terminator yields nullptr.
template <class T, class Less>
const T* nearest(const T* list, T wanted, T terminator, Less distance) {
    const T* best = nullptr;
    for (const T* item = list; item != nullptr && !(*item == terminator); ++item) {
        // Strict less-than keeps the earlier item on a tie. Example: list 44100, 48000, 0 and
        // wanted 32000 gives 44100 (distance 12100 against 16000).
        if (best == nullptr || distance(*item, wanted) < distance(*best, wanted)) {
            best = item;
        }
    }
    return best;
}

} // namespace

// Opens one input from the pending settings and consumes the per-input ones (forced format,
// program id, start time, timestamp scale, codec names) so they do not reach the next input.
// Returns false with m_lastError set on most failures, but throws for an unknown forced format or
// a stream of an unexpected media type.
bool TCustomTranscoder::OpenInput(const std::string& fileName) {
    TPendingSettings& p = m_pending;
    TEngineLogger& log = TEngineLogger::GlobalLogger();

    const AVInputFormat* format = nullptr;
    if (!p.ForcedFormat.empty()) {
        format = av().format.av_find_input_format(p.ForcedFormat.c_str());
        if (format == nullptr) {
            throw EngineException("Unknown input format: \"" + p.ForcedFormat + "\"");
        }
        // The forced format is cleared once found, so it applies to this input only.
        SetForcedFormat("");
    }

    TInputFile input;
    // Records the lookup error in m_lastError before rethrowing, so the catch below can return
    // false with the message already in place.
    const auto findDecoder = [&](const std::string& name, AVMediaType type) {
        try {
            return FindCodecByName(name, type, false, FF_COMPLIANCE_NORMAL);
        } catch (const EngineException& error) {
            m_lastError = error.what();
            throw;
        }
    };
    const AVCodec* videoDecoder = nullptr;
    const AVCodec* audioDecoder = nullptr;
    const AVCodec* subtitleDecoder = nullptr;
    try {
        videoDecoder = findDecoder(p.Kind(TMediaKind::Video).CodecName, AVMEDIA_TYPE_VIDEO);
        audioDecoder = findDecoder(p.Kind(TMediaKind::Audio).CodecName, AVMEDIA_TYPE_AUDIO);
        subtitleDecoder =
            findDecoder(p.Kind(TMediaKind::Subtitle).CodecName, AVMEDIA_TYPE_SUBTITLE);
    } catch (const EngineException&) {
        return false;
    }
    // PgmYuv replaces any video decoder chosen by name.
    if (p.PgmYuv) {
        videoDecoder = av().codec.avcodec_find_decoder(AV_CODEC_ID_PGMYUV);
    }

    // Frame rate, size, pixel format and TV standard are handed to the demuxer as open options
    // only when the pending values are set.
    TDictionary options;
    if (p.FrameRate.num > 0 && p.FrameRate.den > 0) {
        av().util.av_dict_set(options.address(), "framerate",
                              StrFormat("%d/%d", p.FrameRate.num, p.FrameRate.den).c_str(), 0);
    }
    if (p.FrameWidth > 0 && p.FrameHeight > 0) {
        av().util.av_dict_set(options.address(), "video_size",
                              StrFormat("%dx%d", p.FrameWidth, p.FrameHeight).c_str(), 0);
    }
    if (p.PixelFormat != AV_PIX_FMT_NONE) {
        av().util.av_dict_set(options.address(), "pixel_format",
                              av().util.av_get_pix_fmt_name(p.PixelFormat), 0);
    }
    if (!p.TvStandard.empty()) {
        av().util.av_dict_set(options.address(), "standard", p.TvStandard.c_str(), 0);
    }
    try {
        input.Context = kestrel::OpenInput(ToLibraryFileName(fileName), format, options.address());
    } catch (const EngineException& error) {
        m_lastError = error.what();
        return false;
    }
    AVFormatContext* context = input.Context.get();

    // Program selection: every stream is discarded first, then only the streams listed by the
    // matching program are switched back on, and every other program is discarded.
    if (p.ProgramId >= 0) {
        bool found = false;
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            context->streams[i]->discard = AVDISCARD_ALL;
        }
        for (unsigned i = 0; i < context->nb_programs; ++i) {
            AVProgram* program = context->programs[i];
            if (program->id != p.ProgramId) {
                program->discard = AVDISCARD_ALL;
                continue;
            }
            found = true;
            for (unsigned s = 0; s < program->nb_stream_indexes; ++s) {
                context->streams[program->stream_index[s]]->discard = AVDISCARD_DEFAULT;
            }
        }
        // Reset before the found check, so a failed program selection does not carry over to the
        // next input.
        p.ProgramId = -1;
        if (!found) {
            m_lastError = "Specified program id not found";
            return false;
        }
    }

    // A failure to read stream info is fatal only when Verbose is zero or more; at negative
    // verbosity the error is dropped and opening goes on.
    try {
        FindStreamInfo(context, nullptr);
    } catch (const EngineException& error) {
        if (p.Verbose >= 0) {
            m_lastError = error.what();
            log.Log(this, TLogLevel::llVerbose, m_lastError);
            return false;
        }
    }

    // The seek target is the requested start plus the container's own start time. Example:
    // StartTime 10000000 and start_time 1400000 give 11400000 microseconds.
    std::int64_t seekPosition = p.StartTime;
    if (context->start_time != AV_NOPTS_VALUE) {
        seekPosition += context->start_time;
    }
    // Seeking happens only for a non-zero start; a failed seek is logged only when Verbose is
    // above zero and is otherwise ignored.
    if (p.StartTime != 0 &&
        av().format.avformat_seek_file(context, -1, INT64_MIN, seekPosition, seekPosition, 0) < 0 &&
        p.Verbose > 0) {
        log.Log(this, TLogLevel::llVerbose,
                FromLibraryFileName(fileName) + ": could not seek to position " +
                    FormatFixed(static_cast<double>(seekPosition) / AV_TIME_BASE, 3));
    }

    // One slot per stream index; streams of kinds other than video, audio and subtitle keep
    // nullptr.
    input.Decoders.resize(context->nb_streams, nullptr);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        AVCodecParameters* parameters = stream->codecpar;
        switch (parameters->codec_type) {
        case AVMEDIA_TYPE_VIDEO: {
            // Each video stream overwrites the pending size, aspect, format and rate, so with
            // several video streams the last one wins; newVideoStream later reads these values for
            // the output.
            p.FrameWidth = parameters->width;
            p.FrameHeight = parameters->height;
            const AVRational sar = stream->sample_aspect_ratio.num != 0
                                       ? stream->sample_aspect_ratio
                                       : parameters->sample_aspect_ratio;
            if (parameters->width > 0 && parameters->height > 0) {
                // Display aspect is width / height times the sample aspect. Example: 720x576 with
                // sar 16/15 gives 1.25 × 1.0667 = 1.3333.
                p.FrameAspect = static_cast<double>(parameters->width) / parameters->height *
                                (sar.num != 0 ? av_q2d(sar) : 1.0);
            } else if (p.FrameAspect == 0) {
                // With no frame size a previously set aspect is kept; only an unset one falls back
                // to 4:3.
                p.FrameAspect = 4.0 / 3;
            }
            // A negative (unknown) format falls back to yuv420p.
            p.PixelFormat = parameters->format >= 0 ? static_cast<AVPixelFormat>(parameters->format)
                                                    : AV_PIX_FMT_YUV420P;
            // The average frame rate is preferred; r_frame_rate is used when the average is
            // unknown.
            p.FrameRate =
                stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            input.Decoders[i] = videoDecoder;
            // A disabled kind drops the stream entirely; otherwise a non-zero VideoDiscard is
            // applied as the discard level.
            if (p.Kind(TMediaKind::Video).Disable) {
                stream->discard = AVDISCARD_ALL;
            } else if (p.VideoDiscard != 0) {
                stream->discard = static_cast<AVDiscard>(p.VideoDiscard);
            }
            break;
        }
        case AVMEDIA_TYPE_AUDIO:
            // As with video, the last audio stream's channels, rate and sample format win.
            p.AudioChannels = parameters->ch_layout.nb_channels;
            p.AudioSampleRate = parameters->sample_rate;
            p.AudioSampleFormat = static_cast<AVSampleFormat>(parameters->format);
            input.Decoders[i] = audioDecoder;
            if (p.Kind(TMediaKind::Audio).Disable) {
                stream->discard = AVDISCARD_ALL;
            }
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            input.Decoders[i] = subtitleDecoder;
            if (p.Kind(TMediaKind::Subtitle).Disable) {
                stream->discard = AVDISCARD_ALL;
            }
            break;
        case AVMEDIA_TYPE_DATA:
        case AVMEDIA_TYPE_ATTACHMENT:
        case AVMEDIA_TYPE_UNKNOWN:
            break;
        default:
            // This throw leaves OpenInput instead of returning false, so callers see an exception
            // for this case.
            throw EngineException("invalid codec_type");
        }
    }

    // m_totalDuration keeps the longest known input duration.
    if (context->duration != AV_NOPTS_VALUE && context->duration > m_totalDuration) {
        m_totalDuration = context->duration;
    }
    // Without CopyTs the seek position is subtracted. Example: InputTsOffset 0 and seekPosition
    // 11400000 give a TsOffset of -11400000.
    input.TsOffset = p.InputTsOffset - (p.CopyTs ? 0 : seekPosition);
    input.TsScale = std::move(p.InputTsScale);
    // Cleared after the move, since a moved-from container is not promised to be empty.
    p.InputTsScale.clear();
    p.StartTime = 0;
    if (p.Verbose >= 0) {
        // The dump labels the input with its index, which is the count before this input is added.
        av().format.av_dump_format(context, static_cast<int>(m_inputFiles.size()), context->url, 0);
    }
    m_inputFiles.push_back(std::move(input));
    // Codec names are per input; clearing them keeps this input's decoders from being forced on
    // the next one.
    for (TKindSettings& kind : p.Kinds) {
        kind.CodecName.clear();
    }
    return true;
}

namespace {

// The file an output is written to until it is closed: its name plus the partial suffix for a
// plain file, the name itself for protocols, devices and numbered image sequences.
std::string workingName(const std::string& fileName, const AVOutputFormat* format) {
    // Muxers that open no file themselves, numbered image sequences and "-" write straight to the
    // given name.
    if ((format->flags & (AVFMT_NOFILE | AVFMT_NEEDNUMBER)) != 0 || fileName == "-") {
        return fileName;
    }
    const std::string libraryName = ToLibraryFileName(fileName);
    // Only names that map to a local path unchanged, or through the Unicode prefix, get a partial
    // name; any other mapping is used as given.
    const bool plainPath = libraryName == fileName || libraryName.rfind(kUnicodePrefix, 0) == 0;
    const FileState state = GetFileState(fileName);
    if (!plainPath || state == FileState::Unusable) {
        return fileName;
    }
    return fileName + kPartialOutputSuffix;
}

} // namespace

// Returns the new output count (1 for the first output) or -1 with m_lastError set; it throws only
// when the muxer context cannot be allocated. After an output has joined several inputs, no
// further output is accepted.
int TCustomTranscoder::OpenOutput(const std::string& fileName, bool join) {
    TPendingSettings& p = m_pending;
    if (m_join) {
        m_lastError = "Cannot join more than one output file.";
        return -1;
    }

    const std::string libraryName = ToLibraryFileName(fileName);
    const AVOutputFormat* format = nullptr;
    // A forced format that no muxer knows is cleared here too; without one the muxer is guessed
    // from the library form of the name.
    if (!p.ForcedFormat.empty()) {
        format = av().format.av_guess_format(p.ForcedFormat.c_str(), nullptr, nullptr);
        if (format == nullptr) {
            m_lastError =
                "Requested output format '" + p.ForcedFormat + "' is not a suitable output format";
            SetForcedFormat("");
            return -1;
        }
    } else {
        format = av().format.av_guess_format(nullptr, libraryName.c_str(), nullptr);
        if (format == nullptr) {
            m_lastError = "Unable to find a suitable output format for '" + fileName + "'";
            return -1;
        }
    }
    AVFormatContext* raw = nullptr;
    if (av().format.avformat_alloc_output_context2(&raw, format, nullptr, libraryName.c_str()) <
        0) {
        throw EngineException("avformat_alloc_context failed");
    }
    TOutputFile output;
    output.Context.reset(raw);
    output.FileName = fileName;
    // Writing goes to the working name; FileName keeps the name the output should end up with.
    output.WorkName = workingName(fileName, format);
    // An output that fails to open leaves no empty partial file behind (nor the name's claim).
    struct TDropEmptyPartial {
        const TOutputFile& Output;
        bool Keep = false;
        ~TDropEmptyPartial() {
            struct stat info {};
            if (!Keep && Output.WorkName != Output.FileName &&
                ::stat(Output.WorkName.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                info.st_size == 0) {
                ::unlink(Output.WorkName.c_str());
            }
        }
    } dropEmptyPartial{output};
    // The forced format has served this output and must not reach the next one.
    SetForcedFormat("");

    // createStreams has already put the reason in m_lastError.
    if (!createStreams(output)) {
        return -1;
    }

    AVFormatContext* context = output.Context.get();
    // The timestamp is seconds since the epoch, written in UTC with a zero microsecond part; zero
    // means none is set.
    if (p.RecordingTimestamp != 0) {
        const std::time_t seconds = static_cast<std::time_t>(p.RecordingTimestamp);
        std::tm utc{};
        char text[32];
        if (::gmtime_r(&seconds, &utc) != nullptr &&
            std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000000Z", &utc) > 0) {
            av().util.av_dict_set(&context->metadata, "creation_time", text, 0);
        }
    }
    // Written back to front with overwrite, so when a key occurs more than once the entry nearest
    // the front is written last and wins; a creation_time entry here also replaces the one set
    // above.
    for (auto it = p.Metadata.rbegin(); it != p.Metadata.rend(); ++it) {
        av().util.av_dict_set(&context->metadata, it->first.c_str(), it->second.c_str(), 0);
    }
    p.Metadata.clear();

    // An image-sequence muxer needs a number pattern in the file name, or each picture would
    // overwrite the last.
    if ((format->flags & AVFMT_NEEDNUMBER) != 0 &&
        av().format.av_filename_number_test(libraryName.c_str()) == 0) {
        m_lastError = fileName + ": Number syntax expected in filename";
        return -1;
    }
    // The byte stream is opened on the working name; a custom stream is preferred, and avio_open2
    // is used only when OpenCustomStream returns none.
    if ((format->flags & AVFMT_NOFILE) == 0) {
        const std::string workLibraryName = ToLibraryFileName(output.WorkName);
        try {
            if (auto stream = OpenCustomStream(workLibraryName, true)) {
                context->pb = MakeIOContext(std::move(stream), true).release();
                // AVFMT_FLAG_CUSTOM_IO tells libavformat that the I/O context belongs to the
                // caller.
                context->flags |= AVFMT_FLAG_CUSTOM_IO;
            } else {
                const int result = av().format.avio_open2(&context->pb, workLibraryName.c_str(),
                                                          AVIO_FLAG_WRITE, nullptr, nullptr);
                if (result < 0) {
                    m_lastError = fileName + ": " + LibraryErrorText(result);
                    return -1;
                }
            }
        } catch (const EngineException& error) {
            m_lastError = error.what();
            return -1;
        }
    }

    // Seconds to microseconds. Example: MuxMaxDelay 0.7 gives 700000.
    context->max_delay = static_cast<int>(p.MuxMaxDelay * AV_TIME_BASE);
    // Preload is set only on muxers that have such an option.
    if (context->priv_data != nullptr &&
        av().util.av_opt_find(context->priv_data, "preload", nullptr, 0, 0) != nullptr) {
        av().util.av_opt_set_int(context->priv_data, "preload",
                                 static_cast<std::int64_t>(p.MuxPreload * AV_TIME_BASE), 0);
    }
    copyGenericOptions(context, context->priv_data, AV_OPT_FLAG_ENCODING_PARAM);
    // Stream ids were consumed by addStream for this output's streams.
    p.StreamIds.clear();
    // INT64_MAX means no recording limit; any other value becomes the expected total duration.
    if (p.RecordingTime != INT64_MAX) {
        m_totalDuration = p.RecordingTime;
    }
    if (join && m_inputFiles.size() > 1) {
        // The inputs follow one another in this output.
        m_join = true;
        // Joined duration is the sum of known positive input durations, and -1 when none is known.
        // Example: inputs of 60 s, unknown and 30 s give 90000000.
        std::int64_t sum = 0;
        for (const TInputFile& input : m_inputFiles) {
            if (input.Context->duration != AV_NOPTS_VALUE && input.Context->duration > 0) {
                sum += input.Context->duration;
            }
        }
        m_totalDuration = sum == 0 ? -1 : sum;
    }
    // Set just before the hand-over so a successful output keeps its partial file, and the guard
    // never reads the moved-from output.
    dropEmptyPartial.Keep = true;
    m_outputFiles.push_back(std::move(output));
    // The count after the push, so this output's number.
    return OutputCount();
}

// Chooses which kinds the output gets and creates them in video, audio, subtitle order, which
// fixes their stream indices. A kind is wanted if copied, named or, for video and audio, if the
// muxer has a default codec; with inputs present, some input must also have that kind. Returns
// false with m_lastError set on the first failure.
bool TCustomTranscoder::createStreams(TOutputFile& output) {
    TKindSettings& v = m_pending.Kind(TMediaKind::Video);
    TKindSettings& a = m_pending.Kind(TMediaKind::Audio);
    const TKindSettings& s = m_pending.Kind(TMediaKind::Subtitle);
    const AVOutputFormat* format = output.Context->oformat;
    bool video = v.StreamCopy || format->video_codec != AV_CODEC_ID_NONE || !v.CodecName.empty();
    bool audio = a.StreamCopy || format->audio_codec != AV_CODEC_ID_NONE || !a.CodecName.empty();
    bool subtitle = s.StreamCopy || !s.CodecName.empty();
    if (!m_inputFiles.empty()) {
        video = video && hasStreamOfKind(m_inputFiles, AVMEDIA_TYPE_VIDEO);
        audio = audio && hasStreamOfKind(m_inputFiles, AVMEDIA_TYPE_AUDIO);
        subtitle = subtitle && hasStreamOfKind(m_inputFiles, AVMEDIA_TYPE_SUBTITLE);
        // A subtitle drawn into the picture is not also a track.
        subtitle = subtitle && (!m_pending.BurnSubtitles ||
                                !keptSources(AVMEDIA_TYPE_SUBTITLE).empty());
    }
    video = video && !v.Disable;
    audio = audio && !a.Disable;
    subtitle = subtitle && !s.Disable;
    // Runs one stream builder and turns its EngineException into false with a "what fail: reason"
    // message.
    const auto attempt = [&](void (TCustomTranscoder::*create)(TOutputFile&), const char* what) {
        try {
            (this->*create)(output);
            return true;
        } catch (const EngineException& error) {
            m_lastError = StrFormat("%s fail: %s", what, error.what());
            return false;
        }
    };
    // Each kind's kept tracks follow its first stream.
    const auto keepTracks = [&](AVMediaType kind) {
        // Extra tracks are added only when KeepTracks is on and there is an input to take them
        // from.
        if (!m_pending.KeepTracks || m_inputFiles.empty()) {
            return true;
        }
        try {
            keepOtherTracks(output, kind);
            return true;
        } catch (const EngineException& error) {
            m_lastError = StrFormat("new_stream fail: %s", error.what());
            return false;
        }
    };
    // Video gets no extra tracks; only audio and subtitle streams are multiplied.
    if (video && !attempt(&TCustomTranscoder::newVideoStream, "new_video_stream")) {
        return false;
    }
    if (audio && (!attempt(&TCustomTranscoder::newAudioStream, "new_audio_stream") ||
                  !keepTracks(AVMEDIA_TYPE_AUDIO))) {
        return false;
    }
    if (subtitle && (!attempt(&TCustomTranscoder::newSubtitleStream, "new_subtitle_stream") ||
                     !keepTracks(AVMEDIA_TYPE_SUBTITLE))) {
        return false;
    }
    // Video and audio settings of a kind not created are reset so they do not carry into the next
    // output; created kinds are reset by their builders.
    if (!video) {
        v.Disable = false;
        v.CodecName.clear();
        v.StreamCopy = false;
    }
    if (!audio) {
        a.Disable = false;
        a.CodecName.clear();
        a.StreamCopy = false;
    }
    return true;
}

// Lists the first input's streams of one kind that are not discarded, leaving out the subtitle
// stream chosen for burning. That stream is the first subtitle whose id equals BurnStreamId when
// that is above zero, else the first DVD subtitle; with none found nothing is left out.
std::vector<int> TCustomTranscoder::keptSources(AVMediaType kind) const {
    const AVFormatContext* input = m_inputFiles.front().Context.get();
    int burnt = -1;
    if (kind == AVMEDIA_TYPE_SUBTITLE && m_pending.BurnSubtitles) {
        for (unsigned i = 0; i < input->nb_streams && burnt < 0; ++i) {
            const AVStream* stream = input->streams[i];
            const bool matches = m_pending.BurnStreamId > 0
                                     ? stream->id == m_pending.BurnStreamId
                                     : stream->codecpar->codec_id == AV_CODEC_ID_DVD_SUBTITLE;
            if (stream->codecpar->codec_type == kind && matches) {
                burnt = static_cast<int>(i);
            }
        }
    }
    std::vector<int> sources;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        if (stream->codecpar->codec_type == kind && stream->discard != AVDISCARD_ALL &&
            static_cast<int>(i) != burnt) {
            sources.push_back(static_cast<int>(i));
        }
    }
    // In track order: a DVD's stream ids count its tracks, a file's ids follow its own order.
    std::stable_sort(sources.begin(), sources.end(), [&](int a, int b) {
        return input->streams[a]->id < input->streams[b]->id;
    });
    return sources;
}

// The first output stream of the kind is the model: it is pointed at the first kept source, and
// each further source gets a new output stream copying the model's codec, tag, time base, copy
// flag, filters, frame limit and a clone of its encoder. Nothing is added when the kind has no
// stream or there are no sources.
void TCustomTranscoder::keepOtherTracks(TOutputFile& output, AVMediaType kind) {
    const std::vector<int> sources = keptSources(kind);
    std::size_t model = output.Streams.size();
    // The loop stops at the first match because model no longer equals the size.
    for (std::size_t i = 0; i < output.Streams.size() && model == output.Streams.size(); ++i) {
        if (output.Streams[i].Kind == kind) {
            model = i;
        }
    }
    if (model == output.Streams.size() || sources.empty()) {
        return;
    }
    output.Streams[model].SourceStream = sources.front();
    for (std::size_t s = 1; s < sources.size(); ++s) {
        // Taken again each pass, since push_back below may move the vector's elements.
        const TOutputStreamSpec& first = output.Streams[model];
        AVStream* stream = av().format.avformat_new_stream(output.Context.get(), nullptr);
        if (stream == nullptr) {
            throw EngineException("Could not alloc stream");
        }
        TOutputStreamSpec spec;
        spec.Stream = stream;
        spec.Kind = kind;
        spec.Copy = first.Copy;
        spec.BitstreamFilters = first.BitstreamFilters;
        spec.MaxFrames = first.MaxFrames;
        spec.SourceStream = sources[s];
        stream->codecpar->codec_type = kind;
        stream->codecpar->codec_id = first.Stream->codecpar->codec_id;
        stream->codecpar->codec_tag = first.Stream->codecpar->codec_tag;
        stream->time_base = first.Stream->time_base;
        if (first.Encoder) {
            const AVCodecContext* like = first.Encoder.get();
            CodecContextPtr encoder(av().codec.avcodec_alloc_context3(like->codec));
            // av_opt_copy copies option-backed fields and the channel layout is copied on its own;
            // the fields set below are copied directly.
            if (!encoder || av().util.av_opt_copy(encoder.get(), like) < 0 ||
                (like->priv_data != nullptr &&
                 av().util.av_opt_copy(encoder->priv_data, like->priv_data) < 0) ||
                av().util.av_channel_layout_copy(&encoder->ch_layout, &like->ch_layout) < 0) {
                throw EngineException("av_mallocz fail");
            }
            encoder->time_base = like->time_base;
            encoder->sample_fmt = like->sample_fmt;
            encoder->sample_rate = like->sample_rate;
            encoder->codec_tag = like->codec_tag;
            encoder->flags = like->flags;
            encoder->global_quality = like->global_quality;
            encoder->thread_count = like->thread_count;
            spec.Encoder = std::move(encoder);
        }
        output.Streams.push_back(std::move(spec));
    }
}

// Creates an output stream of one kind and a spec for it, without adding the spec to the output;
// the caller does that. A pending stream id keyed by the new stream's index is applied. Bitstream
// filters go to this one stream and are cleared, while MaxFrames stays pending.
TOutputStreamSpec TCustomTranscoder::addStream(TOutputFile& output, TMediaKind kind) {
    TKindSettings& settings = m_pending.Kind(kind);
    const AVMediaType type = kind == TMediaKind::Video   ? AVMEDIA_TYPE_VIDEO
                             : kind == TMediaKind::Audio ? AVMEDIA_TYPE_AUDIO
                                                         : AVMEDIA_TYPE_SUBTITLE;
    AVStream* stream = av().format.avformat_new_stream(output.Context.get(), nullptr);
    if (stream == nullptr) {
        throw EngineException("Could not alloc stream");
    }
    if (auto id = m_pending.StreamIds.find(stream->index); id != m_pending.StreamIds.end()) {
        stream->id = id->second;
    }
    TOutputStreamSpec spec;
    spec.Stream = stream;
    spec.Kind = type;
    spec.BitstreamFilters = std::move(settings.BitstreamFilters);
    settings.BitstreamFilters.clear();
    spec.MaxFrames = settings.MaxFrames;
    stream->codecpar->codec_type = type;
    stream->codecpar->codec_tag = settings.CodecTag;
    return spec;
}

void TCustomTranscoder::newVideoStream(TOutputFile& output) {
    TPendingSettings& p = m_pending;
    AVFormatContext* context = output.Context.get();
    TKindSettings& kind = p.Kind(TMediaKind::Video);
    TOutputStreamSpec spec = addStream(output, TMediaKind::Video);
    AVStream* stream = spec.Stream;
    const int index = stream->index;

    // A copied stream keeps only the sample aspect worked out from the pending aspect and size.
    if (kind.StreamCopy) {
        spec.Copy = true;
        spec.CopyAspect = aspectToSar(p.FrameAspect, p.FrameWidth, p.FrameHeight);
    } else {
        // 25 fps when no rate is known.
        AVRational rate =
            p.FrameRate.num > 0 && p.FrameRate.den > 0 ? p.FrameRate : AVRational{25, 1};
        CodecContextPtr encoder = newEncoder(kind.CodecName, TMediaKind::Video, context, index);
        AVCodecContext* e = encoder.get();
        const AVCodec* codec = e->codec;
        // Unless ForceFps is set, the rate is moved to the nearest one the encoder lists.
        if (codec->supported_framerates != nullptr && !p.ForceFps) {
            const int best = av().util.av_find_nearest_q_idx(rate, codec->supported_framerates);
            rate = codec->supported_framerates[best];
        }
        e->framerate = rate;
        // One tick per frame. Example: 30000/1001 gives a time base of 1001/30000.
        e->time_base = av_inv_q(rate);
        e->width = p.FrameWidth;
        e->height = p.FrameHeight;
        e->sample_aspect_ratio = aspectToSar(p.FrameAspect, p.FrameWidth, p.FrameHeight);
        e->pix_fmt = p.PixelFormat;
        if (codec->pix_fmts != nullptr) {
            bool listed = false;
            for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f) {
                listed = listed || *f == e->pix_fmt;
            }
            // MJPEG accepts yuv420p and yuv422p outside its list when strict compliance is below
            // zero; only then is an unlisted format kept.
            const bool mjpegUnofficial =
                codec->id == AV_CODEC_ID_MJPEG && e->strict_std_compliance < 0 &&
                (e->pix_fmt == AV_PIX_FMT_YUV420P || e->pix_fmt == AV_PIX_FMT_YUV422P);
            if (!listed && !mjpegUnofficial) {
                // Otherwise an unlisted format falls back to the encoder's first one.
                e->pix_fmt = codec->pix_fmts[0];
            }
        }

        // A GOP size of zero makes every frame a key frame.
        if (p.IntraOnly) {
            e->gop_size = 0;
        }
        // Fixed quantiser: global_quality is FF_QP2LAMBDA (118) times the scale, with SameQuality
        // alone using scale 1. Example: VideoQScale 4 gives 472.
        if (p.VideoQScale > 0 || p.SameQuality) {
            e->flags |= AV_CODEC_FLAG_QSCALE;
            e->global_quality =
                static_cast<int>(FF_QP2LAMBDA * (p.VideoQScale > 0 ? p.VideoQScale : 1));
        }
        if (p.IntraMatrix) {
            // Room for 64 sixteen-bit values, the size of one quantiser matrix.
            e->intra_matrix = static_cast<std::uint16_t*>(av().util.av_malloc(64 * 2));
            std::copy(p.IntraMatrix->begin(), p.IntraMatrix->end(), e->intra_matrix);
        }
        if (p.InterMatrix) {
            e->inter_matrix = static_cast<std::uint16_t*>(av().util.av_malloc(64 * 2));
            std::copy(p.InterMatrix->begin(), p.InterMatrix->end(), e->inter_matrix);
        }
        // Parses "start,end,q" groups split by '/': a positive q is a fixed quantiser, zero or
        // negative gives a quality factor of -q/100. Example: "0,99,4/100,199,-150" gives frames
        // 0–99 at qscale 4 and frames 100–199 at factor 1.5. A group that does not parse throws; a
        // trailing '/' ends the loop at the end of the text.
        if (!p.RcOverride.empty()) {
            std::vector<RcOverride> overrides;
            const char* text = p.RcOverride.c_str();
            while (*text != '\0') {
                int start = 0;
                int end = 0;
                int q = 0;
                if (std::sscanf(text, "%d,%d,%d", &start, &end, &q) != 3) {
                    throw EngineException("error parsing rc_override");
                }
                RcOverride entry{};
                entry.start_frame = start;
                entry.end_frame = end;
                if (q > 0) {
                    entry.qscale = q;
                    entry.quality_factor = 1.0f;
                } else {
                    entry.qscale = 0;
                    entry.quality_factor = -q / 100.0f;
                }
                overrides.push_back(entry);
                text = std::strchr(text, '/');
                if (text == nullptr) {
                    break;
                }
                ++text;
            }
            e->rc_override = static_cast<RcOverride*>(
                av().util.av_malloc(sizeof(RcOverride) * overrides.size()));
            std::copy(overrides.begin(), overrides.end(), e->rc_override);
            e->rc_override_count = static_cast<int>(overrides.size());
        }
        // An unset initial occupancy becomes three quarters of the buffer. Example: a buffer of
        // 1835008 gives 1376256.
        if (e->rc_initial_buffer_occupancy == 0) {
            e->rc_initial_buffer_occupancy = e->rc_buffer_size * 3 / 4;
        }
        // Precision is held in bits, while the encoder field counts bits above 8. Example: 10
        // gives 2.
        e->intra_dc_precision = p.IntraDcPrecision - 8;
        if (p.DoPsnr) {
            e->flags |= AV_CODEC_FLAG_PSNR;
        }
        if (p.Pass == 1) {
            e->flags |= AV_CODEC_FLAG_PASS1;
        } else if (p.Pass == 2) {
            e->flags |= AV_CODEC_FLAG_PASS2;
        }
        e->codec_tag = kind.CodecTag;
        // Bit 1 forces a global header, a value of 0 follows the muxer's need, and bit 2 adds
        // headers on key frames. Example: 2 gives local headers only, 3 gives both.
        if ((p.VideoGlobalHeader & 1) != 0 ||
            (p.VideoGlobalHeader == 0 && (context->oformat->flags & AVFMT_GLOBALHEADER) != 0)) {
            e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        if ((p.VideoGlobalHeader & 2) != 0) {
            e->flags2 |= AV_CODEC_FLAG2_LOCAL_HEADER;
        }
        stream->codecpar->codec_id = codec->id;
        stream->time_base = e->time_base;
        spec.Encoder = std::move(encoder);
    }
    if (!kind.Language.empty()) {
        av().util.av_dict_set(&stream->metadata, "language", kind.Language.c_str(), 0);
        kind.Language.clear();
    }
    output.Streams.push_back(std::move(spec));
    // The video settings are consumed by this stream so the next output starts fresh.
    kind.Disable = false;
    kind.CodecName.clear();
    kind.StreamCopy = false;
    p.PixelFormat = AV_PIX_FMT_NONE;
    rebuildCodecContext(TMediaKind::Video);
}

void TCustomTranscoder::newAudioStream(TOutputFile& output) {
    TPendingSettings& p = m_pending;
    AVFormatContext* context = output.Context.get();
    TKindSettings& kind = p.Kind(TMediaKind::Audio);
    TOutputStreamSpec spec = addStream(output, TMediaKind::Audio);
    AVStream* stream = spec.Stream;
    const int index = stream->index;

    // A copied audio stream takes its parameters from the source later; no encoder is made.
    if (kind.StreamCopy) {
        spec.Copy = true;
    } else {
        CodecContextPtr encoder = newEncoder(kind.CodecName, TMediaKind::Audio, context, index);
        AVCodecContext* e = encoder.get();
        const AVCodec* codec = e->codec;
        // -99999 and below mean no audio quantiser was set.
        if (p.AudioQScale > -99999) {
            e->flags |= AV_CODEC_FLAG_QSCALE;
            e->global_quality = static_cast<int>(FF_QP2LAMBDA * p.AudioQScale);
        }
        av().util.av_channel_layout_uninit(&e->ch_layout);
        // Default layout for the known channel count, stereo when the count is zero or unknown.
        av().util.av_channel_layout_default(&e->ch_layout,
                                            p.AudioChannels > 0 ? p.AudioChannels : 2);
        e->sample_fmt = p.AudioSampleFormat;
        e->sample_rate = p.AudioSampleRate;
        // An unknown input sample format falls back to 16-bit, then to the encoder's first listed
        // format if that is not accepted.
        if (e->sample_fmt == AV_SAMPLE_FMT_NONE) {
            e->sample_fmt = AV_SAMPLE_FMT_S16;
        }
        if (codec->sample_fmts != nullptr) {
            bool listed = false;
            for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
                listed = listed || *f == e->sample_fmt;
            }
            if (!listed) {
                e->sample_fmt = codec->sample_fmts[0];
            }
        }
        if (codec->supported_samplerates != nullptr) {
            // Picks the nearest listed rate. Example: 22050 against 44100, 48000, 32000 gives
            // 32000 (distance 9950) and logs a warning.
            const int* best = nearest(codec->supported_samplerates, e->sample_rate, 0,
                                      [](int a, int b) { return std::abs(a - b); });
            if (best != nullptr && *best != e->sample_rate) {
                TEngineLogger::GlobalLogger().LogFmt(
                    this, TLogLevel::llWarning,
                    "Requested sampling rate unsupported using closest supported (%d)", *best);
                e->sample_rate = *best;
            }
        }
        if (codec->ch_layouts != nullptr) {
            bool listed = false;
            // The encoder's layout list ends with an entry of zero channels; an unlisted layout is
            // replaced by the first one.
            for (const AVChannelLayout* l = codec->ch_layouts; l->nb_channels != 0; ++l) {
                listed = listed || av().util.av_channel_layout_compare(l, &e->ch_layout) == 0;
            }
            if (!listed) {
                av().util.av_channel_layout_uninit(&e->ch_layout);
                av().util.av_channel_layout_copy(&e->ch_layout, &codec->ch_layouts[0]);
            }
        }
        // One tick per sample.
        e->time_base = AVRational{1, e->sample_rate};
        e->codec_tag = kind.CodecTag;
        if ((context->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
            e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        stream->codecpar->codec_id = codec->id;
        stream->time_base = e->time_base;
        spec.Encoder = std::move(encoder);
    }
    if (!kind.Language.empty()) {
        av().util.av_dict_set(&stream->metadata, "language", kind.Language.c_str(), 0);
        kind.Language.clear();
    }
    output.Streams.push_back(std::move(spec));
    kind.Disable = false;
    kind.CodecName.clear();
    kind.StreamCopy = false;
    rebuildCodecContext(TMediaKind::Audio);
}

// Makes an encoder context for video or audio: a named codec is looked up with the kind's
// strictness, otherwise the muxer's default for the output name is used. Generic options of the
// kind are copied in, then threading is forced. Throws EngineException when no codec or no context
// is found.
CodecContextPtr TCustomTranscoder::newEncoder(const std::string& codecName, TMediaKind kind,
                                              AVFormatContext* context, int index) const {
    const AVMediaType type = kind == TMediaKind::Video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    const AVCodec* codec = nullptr;
    if (!codecName.empty()) {
        codec = FindCodecByName(codecName, type, true, OptionContext(kind)->strict_std_compliance);
    } else {
        const AVCodecID id =
            av().format.av_guess_codec(context->oformat, nullptr, context->url, nullptr, type);
        codec = av().codec.avcodec_find_encoder(id);
        if (codec == nullptr) {
            // The output number is the count before this output is added, which is this output's
            // index.
            throw EngineException(StrFormat("Encoder (codec id %d) not found for output "
                                            "stream #%zu.%d",
                                            id, m_outputFiles.size(), index));
        }
    }
    CodecContextPtr encoder(av().codec.avcodec_alloc_context3(codec));
    if (!encoder) {
        throw EngineException("av_mallocz fail");
    }
    copyGenericOptions(
        encoder.get(), encoder->priv_data,
        kind == TMediaKind::Video ? AV_OPT_FLAG_VIDEO_PARAM : AV_OPT_FLAG_AUDIO_PARAM, kind);
    // Set after the generic options, so it overrides any thread count they carried.
    encoder->thread_count = 0; // as many as the machine has
    return encoder;
}

void TCustomTranscoder::newSubtitleStream(TOutputFile& output) {
    TKindSettings& kind = m_pending.Kind(TMediaKind::Subtitle);
    const AVCodec* codec = nullptr;
    if (!kind.StreamCopy) {
        codec = FindCodecByName(kind.CodecName, AVMEDIA_TYPE_SUBTITLE, true,
                                OptionContext(TMediaKind::Subtitle)->strict_std_compliance);
        const AVCodecDescriptor* descriptor =
            codec != nullptr ? av().codec.avcodec_descriptor_get(codec->id) : nullptr;
        const bool textOnly =
            descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_TEXT_SUB) != 0;
        // A text-only encoder cannot take bitmap subtitles, so when every input subtitle is a
        // bitmap no stream is made; this return counts as success, and with no subtitle stream
        // present keepOtherTracks adds nothing.
        if (textOnly && onlyBitmapSubtitles(m_inputFiles)) {
            TEngineLogger::GlobalLogger().LogFmt(
                this, TLogLevel::llWarning,
                "The subtitle encoder '%s' takes text only; the picture subtitles of the "
                "input are left out",
                codec->name);
            kind.CodecName.clear();
            return;
        }
    }
    TOutputStreamSpec spec = addStream(output, TMediaKind::Subtitle);
    AVStream* stream = spec.Stream;
    if (kind.StreamCopy) {
        spec.Copy = true;
    } else {
        // The subtitle encoder gets generic options only; no time base is set here.
        CodecContextPtr encoder(av().codec.avcodec_alloc_context3(codec));
        if (!encoder) {
            throw EngineException("av_mallocz fail");
        }
        copyGenericOptions(encoder.get(), encoder->priv_data, AV_OPT_FLAG_SUBTITLE_PARAM,
                           TMediaKind::Subtitle);
        stream->codecpar->codec_id = codec->id;
        spec.Encoder = std::move(encoder);
    }
    if (!kind.Language.empty()) {
        av().util.av_dict_set(&stream->metadata, "language", kind.Language.c_str(), 0);
        kind.Language.clear();
    }
    output.Streams.push_back(std::move(spec));
    // As for video and audio, the subtitle settings are consumed by this stream.
    kind.Disable = false;
    kind.CodecName.clear();
    kind.StreamCopy = false;
}

} // namespace kestrel
