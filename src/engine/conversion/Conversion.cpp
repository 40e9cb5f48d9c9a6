// Setting up a conversion: stream tables, mapping, stream preparation, codecs and headers; then
// the main read loop, the flush and the trailers.
#include "Conversion.h"

#include "common/FileAccess.h"
#include "common/MainThreadDispatcher.h"
#include "common/TextUtil.h"
#include "engine/media/CodecLock.h"
#include "engine/media/EngineException.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"
#include "engine/options/LegacyOptions.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace kestrel {
namespace {

const char* kindName(AVMediaType type) {
    const char* name = av().util.av_get_media_type_string(type);
    return name != nullptr ? name : "unknown";
}

} // namespace

void TConversion::Transcode() {
    const TPendingSettings& p = Settings;
    StartTime = p.StartTime;
    RecordingTime = p.RecordingTime;
    Packet.reset(av().codec.av_packet_alloc());
    CopiedPacket.reset(av().codec.av_packet_alloc());
    if (!Packet || !CopiedPacket) {
        throw EngineException("av_mallocz fail");
    }

    buildTables();
    mapStreams();
    chooseBurnSource();
    for (TOutputStream& ost : Outputs) {
        prepareStream(ost);
        for (int source : ost.JoinSources) {
            Inputs[static_cast<std::size_t>(source)].DecodingNeeded = ost.Encoding();
        }
    }
    openCodecs();
    writeHeaders();

    if (p.Verbose >= 0) {
        TEngineLogger& log = TEngineLogger::GlobalLogger();
        log.Log(Task.LogSender(), TLogLevel::llVerbose, "Stream mapping:");
        for (const TOutputStream& ost : Outputs) {
            const TInputStream& ist = Inputs[static_cast<std::size_t>(ost.SourceIndex)];
            log.LogFmt(Task.LogSender(), TLogLevel::llVerbose, "  Stream #%d.%d -> #%d.%d (%s)",
                       ist.FileIndex, ist.Stream->index, ost.FileIndex, ost.Stream()->index,
                       ost.Encoding() ? ost.Encoder()->codec->name : "copy");
        }
    }

    startEncoderThreads();
    startDecodingThreads();
    StartClock = av().util.av_gettime_relative();
    LastReport = StartClock;
    mainLoop();
    flush();
    for (TMuxer& muxer : Muxers) {
        muxer.WriteTrailer();
    }
    report(-1, true);
    CloseCodecs();
    if (!ReadError.empty()) {
        throw EngineException(ReadError);
    }
    const bool nothingWritten =
        std::all_of(OutputFiles.begin(), OutputFiles.end(),
                    [](const TOutputFile& output) { return output.PacketsWritten == 0; });
    if (nothingWritten && !Task.StopRequested()) {
        throw EngineException("nothing could be decoded from the input, so nothing was written");
    }
}

void TConversion::buildTables() {
    for (std::size_t f = 0; f < InputFiles.size(); ++f) {
        AVFormatContext* context = InputFiles[f].Context.get();
        Demuxers.emplace_back(InputFiles[f], Task, Settings.CopyTs, Settings.DtsDeltaThreshold,
                              Settings.Verbose);
        TInputFileState state;
        state.FirstStream = static_cast<int>(Inputs.size());
        state.StreamCount = static_cast<int>(context->nb_streams);
        Files.push_back(state);
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            TInputStream ist;
            ist.FileIndex = static_cast<int>(f);
            ist.Stream = context->streams[i];
            ist.DecoderCodec = InputFiles[f].Decoders[i];
            if (Settings.RateEmulation) {
                ist.StartClock = av().util.av_gettime_relative();
            }
            Inputs.push_back(std::move(ist));
        }
    }
    for (std::size_t f = 0; f < OutputFiles.size(); ++f) {
        TOutputFile& output = OutputFiles[f];
        if (output.Streams.empty()) {
            throw EngineException(StrFormat("Output file #%zu does not contain any stream", f));
        }
        Muxers.emplace_back(output, Task, Settings.ExitOnError);
        for (TOutputStreamSpec& spec : output.Streams) {
            TOutputStream ost;
            ost.FileIndex = static_cast<int>(f);
            ost.Spec = &spec;
            Outputs.push_back(std::move(ost));
        }
    }
}

void TConversion::mapStreams() {
    const TPendingSettings& p = Settings;
    const auto inputIndex = [&](int file, int stream) {
        if (file < 0 || file >= static_cast<int>(Files.size()) || stream < 0 ||
            stream >= Files[static_cast<std::size_t>(file)].StreamCount) {
            return -1;
        }
        return Files[static_cast<std::size_t>(file)].FirstStream + stream;
    };
    if (!p.StreamMaps.empty()) {
        if (p.StreamMaps.size() != Outputs.size()) {
            throw EngineException("Number of stream maps must match number of output streams");
        }
        for (std::size_t i = 0; i < Outputs.size(); ++i) {
            const TStreamMap& map = p.StreamMaps[i];
            const int source = inputIndex(map.FileIndex, map.StreamIndex);
            if (source < 0) {
                throw EngineException(StrFormat("Could not find input stream #%d.%d", map.FileIndex,
                                                map.StreamIndex));
            }
            const int sync = inputIndex(map.SyncFileIndex, map.SyncStreamIndex);
            if (sync < 0) {
                throw EngineException(StrFormat("Could not find sync stream #%d.%d",
                                                map.SyncFileIndex, map.SyncStreamIndex));
            }
            TOutputStream& ost = Outputs[i];
            TInputStream& ist = Inputs[static_cast<std::size_t>(source)];
            if (ist.Stream->codecpar->codec_type != ost.Spec->Kind) {
                AVFormatContext* out =
                    OutputFiles[static_cast<std::size_t>(ost.FileIndex)].Context.get();
                av().format.av_dump_format(out, ost.FileIndex, out->url, 1);
                throw EngineException(StrFormat(
                    "Codec type mismatch for mapping #%d.%d (%s) -> #%d.%d (%s)", map.FileIndex,
                    map.StreamIndex, kindName(ist.Stream->codecpar->codec_type), ost.FileIndex,
                    ost.Stream()->index, kindName(ost.Spec->Kind)));
            }
            ost.SourceIndex = source;
            ost.SyncIndex = sync;
            ist.Discard = false;
        }
        return;
    }
    if (Join) {
        for (TOutputStream& ost : Outputs) {
            for (std::size_t f = 0; f < Files.size(); ++f) {
                int found = -1;
                for (int s = 0; s < Files[f].StreamCount && found < 0; ++s) {
                    const int index = Files[f].FirstStream + s;
                    const AVStream* stream = Inputs[static_cast<std::size_t>(index)].Stream;
                    if (stream->codecpar->codec_type == ost.Spec->Kind &&
                        stream->discard != AVDISCARD_ALL) {
                        found = index;
                    }
                }
                if (found < 0) {
                    throw EngineException(
                        StrFormat("Could not find input stream matching output stream #%d.%d (%s)",
                                  ost.FileIndex, ost.Stream()->index, kindName(ost.Spec->Kind)));
                }
                ost.JoinSources.push_back(found);
                Inputs[static_cast<std::size_t>(found)].Discard = false;
            }
            ost.SourceIndex = ost.SyncIndex = ost.JoinSources.front();
        }
        return;
    }
    for (TOutputStream& ost : Outputs) {
        int chosen = -1;
        for (std::size_t f = 0; f < Files.size() && chosen < 0; ++f) {
            AVFormatContext* context = InputFiles[f].Context.get();
            // The libraries' own pick (the stream probing saw most of) when it is still free.
            const int best =
                av().format.av_find_best_stream(context, ost.Spec->Kind, -1, -1, nullptr, 0);
            for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
                for (int s = 0; s < Files[f].StreamCount; ++s) {
                    const int index = Files[f].FirstStream + s;
                    const TInputStream& ist = Inputs[static_cast<std::size_t>(index)];
                    if (ist.Stream->codecpar->codec_type == ost.Spec->Kind &&
                        ist.Stream->discard != AVDISCARD_ALL && ist.Discard &&
                        (pass == 1 || s == best)) {
                        chosen = index;
                        break;
                    }
                }
            }
        }
        if (chosen < 0) {
            for (std::size_t i = Inputs.size(); i-- > 0;) {
                if (Inputs[i].Stream->codecpar->codec_type == ost.Spec->Kind &&
                    Inputs[i].Stream->discard != AVDISCARD_ALL) {
                    chosen = static_cast<int>(i);
                    break;
                }
            }
        }
        if (chosen < 0) {
            AVFormatContext* out =
                OutputFiles[static_cast<std::size_t>(ost.FileIndex)].Context.get();
            av().format.av_dump_format(out, ost.FileIndex, out->url, 1);
            throw EngineException(
                StrFormat("Could not find input stream matching output stream #%d.%d (%s)",
                          ost.FileIndex, ost.Stream()->index, kindName(ost.Spec->Kind)));
        }
        ost.SourceIndex = chosen;
        ost.SyncIndex = chosen;
        Inputs[static_cast<std::size_t>(chosen)].Discard = false;
    }
}

void TConversion::chooseBurnSource() {
    if (!Settings.BurnSubtitles) {
        return;
    }
    for (std::size_t i = 0; i < Inputs.size(); ++i) {
        const AVCodecParameters* parameters = Inputs[i].Stream->codecpar;
        const AVCodecDescriptor* descriptor =
            av().codec.avcodec_descriptor_get(parameters->codec_id);
        if (parameters->codec_type == AVMEDIA_TYPE_SUBTITLE && descriptor != nullptr &&
            (descriptor->props & AV_CODEC_PROP_BITMAP_SUB) != 0 &&
            Inputs[i].Stream->discard != AVDISCARD_ALL) {
            BurnSource = static_cast<int>(i);
            Inputs[i].DecodingNeeded = true;
            Inputs[i].Discard = false;
            return;
        }
    }
    TEngineLogger::GlobalLogger().Log(Task.LogSender(), TLogLevel::llWarning,
                                      "The input has no picture subtitles to draw");
}

void TConversion::prepareStream(TOutputStream& ost) {
    const TPendingSettings& p = Settings;
    TInputStream& ist = Inputs[static_cast<std::size_t>(ost.SourceIndex)];
    AVStream* stream = ost.Stream();
    const AVCodecParameters* input = ist.Stream->codecpar;
    if (!ost.Encoding()) {
        if (ost.Spec->Kind == AVMEDIA_TYPE_AUDIO && p.AudioVolume != 256) {
            throw EngineException(
                "-acodec copy and -vol are incompatible (frames are not decoded)");
        }
        if (ost.Spec->Kind == AVMEDIA_TYPE_VIDEO) {
            if (Task.CustomHookBound()) {
                throw EngineException(
                    "-vcodec copy and CustomHook are incompatible (frames are not decoded)");
            }
            if (Task.HookLibrariesLoaded()) {
                throw EngineException(
                    "-vcodec copy and -vhook are incompatible (frames are not decoded)");
            }
            if (Task.Previewing()) {
                throw EngineException(
                    "-vcodec copy and PostHooks are incompatible (frames are not decoded)");
            }
        }
        const std::uint32_t forcedTag = stream->codecpar->codec_tag;
        if (av().codec.avcodec_parameters_copy(stream->codecpar, input) < 0) {
            throw EngineException("av_mallocz fail");
        }
        const AVOutputFormat* format =
            OutputFiles[static_cast<std::size_t>(ost.FileIndex)].Context->oformat;
        const bool tagFits =
            format->codec_tag == nullptr ||
            av().format.av_codec_get_id(format->codec_tag, input->codec_tag) == input->codec_id ||
            av().format.av_codec_get_tag(format->codec_tag, input->codec_id) == 0;
        stream->codecpar->codec_tag = forcedTag != 0 ? forcedTag : tagFits ? input->codec_tag : 0;
        stream->time_base = ist.Stream->time_base;
        stream->avg_frame_rate = ist.Stream->avg_frame_rate;
        if (ost.Spec->Kind == AVMEDIA_TYPE_VIDEO && ost.Spec->CopyAspect.num != 0) {
            stream->sample_aspect_ratio = ost.Spec->CopyAspect;
            stream->codecpar->sample_aspect_ratio = ost.Spec->CopyAspect;
        }
        if (ost.Spec->Kind == AVMEDIA_TYPE_AUDIO &&
            ((input->codec_id == AV_CODEC_ID_MP3 && input->block_align == 1) ||
             input->codec_id == AV_CODEC_ID_AC3)) {
            stream->codecpar->block_align = 0;
        }
        return;
    }
    switch (ost.Spec->Kind) {
    case AVMEDIA_TYPE_AUDIO: {
        const TAudioSyncSetup sync{p.AudioSyncMethod, p.AudioDriftThreshold, p.Verbose};
        ost.Audio = std::make_unique<TAudioConverter>(ost.Encoder(), sync, Task);
        ist.DecodingNeeded = true;
        break;
    }
    case AVMEDIA_TYPE_VIDEO:
        if (input->format < 0) {
            throw EngineException("Video pixel format is unknown, stream cannot be encoded");
        }
        {
            const AVRational sar = ist.Stream->sample_aspect_ratio.num != 0
                                       ? ist.Stream->sample_aspect_ratio
                                       : input->sample_aspect_ratio;
            TVideoFilterSetup setup;
            setup.Deinterlace = p.Deinterlace;
            setup.CropLeft = p.CropLeft;
            setup.CropRight = p.CropRight;
            setup.CropTop = p.CropTop;
            setup.CropBottom = p.CropBottom;
            setup.FilterText = p.VideoFilters;
            setup.ScalerFlags = ScalerFlags;
            ost.Filter = std::make_unique<TVideoFilter>(std::move(setup), ost.Encoder());
            int method = p.VideoSyncMethod;
            if (method == -1) {
                const AVOutputFormat* format =
                    OutputFiles[static_cast<std::size_t>(ost.FileIndex)].Context->oformat;
                method = (format->flags & AVFMT_VARIABLE_FPS) != 0 ? 2 : 1;
            }
            ost.Sync = std::make_unique<TVideoSync>(method);
            const AVRational timeBase = ist.Stream->time_base;
            ost.Filter->Build(input->width, input->height, input->format, sar, timeBase,
                              ost.EncoderOpen);
            // NTSC DV samples colour 4:1:1: a 4:2:0 picture has no DV profile at 480 lines.
            AVCodecContext* encoder = ost.Encoder();
            if (encoder->codec_id == AV_CODEC_ID_DVVIDEO && encoder->height == 480 &&
                encoder->pix_fmt == AV_PIX_FMT_YUV420P) {
                encoder->pix_fmt = AV_PIX_FMT_YUV411P;
                ost.Filter->Build(input->width, input->height, input->format, sar, timeBase,
                                  ost.EncoderOpen);
            }
            ist.DecodingNeeded = true;
            break;
        }
    case AVMEDIA_TYPE_SUBTITLE:
        ist.DecodingNeeded = true;
        break;
    default:
        throw EngineException("invalid codec_type of output stream");
    }
}

void TConversion::openCodecs() {
    for (TOutputStream& ost : Outputs) {
        AVStream* stream = ost.Stream();
        if (ost.Encoding()) {
            AVCodecContext* encoder = ost.Encoder();
            const char* kind = kindName(ost.Spec->Kind);
            if (encoder->codec == nullptr) {
                throw EngineException(
                    StrFormat("Encoder (codec id %d) not found for output stream #%d.%d (%s)",
                              stream->codecpar->codec_id, ost.FileIndex, stream->index, kind));
            }
            if (ost.Spec->Kind == AVMEDIA_TYPE_SUBTITLE) {
                const AVCodecParameters* input =
                    Inputs[static_cast<std::size_t>(ost.SourceIndex)].Stream->codecpar;
                encoder->width = input->width;
                encoder->height = input->height;
                encoder->time_base = AV_TIME_BASE_Q;
            }
            ost.EncoderStage =
                std::make_unique<TEncoder>(encoder, stream, ost.Spec->Kind == AVMEDIA_TYPE_VIDEO);
            const std::string& prefix = Settings.PassLogFileName;
            ost.EncoderStage->PreparePasses(
                ((prefix.empty() ? std::string("ffmpeg2pass") : prefix) + "-" +
                 std::to_string(&ost - Outputs.data()) + ".log")
                    .substr(0, 1023));
            // A failed open forgets the codec; its name is needed for the message.
            const AVCodec* codec = encoder->codec;
            const int result = OpenCodec(encoder, codec, nullptr);
            if (result < 0) {
                const std::string message = StrFormat(
                    "Error while opening encoder for output stream #%d.%d (%s) - maybe incorrect "
                    "parameters such as bit_rate, rate, width or height. Please check error log "
                    "message to find out more detail information.",
                    ost.FileIndex, stream->index, codec->name);
                TEngineLogger::GlobalLogger().Log(Task.LogSender(), TLogLevel::llError, message);
                throw EngineException(message);
            }
            ost.EncoderOpen = true;
            av().codec.avcodec_parameters_from_context(stream->codecpar, encoder);
            stream->time_base = encoder->time_base;
            if (ost.Spec->Kind == AVMEDIA_TYPE_VIDEO) {
                stream->avg_frame_rate = encoder->framerate;
                stream->sample_aspect_ratio = encoder->sample_aspect_ratio;
            }
            HeaderBytes += encoder->extradata_size;
        }
        Muxers[static_cast<std::size_t>(ost.FileIndex)].AddBitstreamFilters(
            stream, ost.Spec->BitstreamFilters);
    }
    for (std::size_t i = 0; i < Inputs.size(); ++i) {
        TInputStream& ist = Inputs[i];
        if (!ist.DecodingNeeded) {
            continue;
        }
        const AVCodecParameters* parameters = ist.Stream->codecpar;
        const char* kind = kindName(parameters->codec_type);
        const AVCodec* codec = ist.DecoderCodec != nullptr
                                   ? ist.DecoderCodec
                                   : av().codec.avcodec_find_decoder(parameters->codec_id);
        if (codec == nullptr) {
            const std::string message =
                StrFormat("Decoder (codec id %d) not found for input stream #%d.%d (%s)",
                          parameters->codec_id, ist.FileIndex, ist.Stream->index, kind);
            TEngineLogger::GlobalLogger().Log(Task.LogSender(), TLogLevel::llError, message);
            throw EngineException(message);
        }
        ist.Decoder = std::make_unique<TDecoder>(ist.Stream, codec);
        const std::string& palette = Settings.SubtitlePalette;
        if (static_cast<int>(i) == BurnSource && !palette.empty()) {
            ist.Decoder->SetOption("palette", palette);
        }
        const int result = ist.Decoder->Open();
        if (result < 0) {
            const std::string message =
                StrFormat("Error while opening decoder for input stream #%d.%d (%s)", ist.FileIndex,
                          ist.Stream->index, kind);
            TEngineLogger::GlobalLogger().Log(Task.LogSender(), TLogLevel::llError, message);
            throw EngineException(message);
        }
    }
    for (TInputStream& ist : Inputs) {
        ist.Pts = 0;
        const AVRational rate = ist.Stream->avg_frame_rate;
        if (ist.Decoder && rate.num > 0 && rate.den > 0) {
            ist.Pts = -std::llround(static_cast<double>(ist.Decoder->Context()->has_b_frames) *
                                    AV_TIME_BASE / av_q2d(rate));
        }
        ist.NextPts = AV_NOPTS_VALUE;
        ist.IsStart = true;
    }
}

void TConversion::writeHeaders() {
    const TPendingSettings& p = Settings;
    for (const TMetaDataMap& map : p.MetaDataMaps) {
        if (map.OutputFile < 0 || map.OutputFile >= static_cast<int>(OutputFiles.size())) {
            throw EngineException(StrFormat("Invalid output file index %d map_meta_data(%d,%d)",
                                            map.OutputFile, map.OutputFile, map.InputFile));
        }
        if (map.InputFile < 0 || map.InputFile >= static_cast<int>(InputFiles.size())) {
            throw EngineException(StrFormat("Invalid input file index %d map_meta_data(%d,%d)",
                                            map.InputFile, map.OutputFile, map.InputFile));
        }
        av().util.av_dict_copy(
            &OutputFiles[static_cast<std::size_t>(map.OutputFile)].Context->metadata,
            InputFiles[static_cast<std::size_t>(map.InputFile)].Context->metadata,
            AV_DICT_DONT_OVERWRITE);
    }
    for (std::size_t f = 0; f < OutputFiles.size(); ++f) {
        AVFormatContext* context = OutputFiles[f].Context.get();
        const int result = av().format.avformat_write_header(context, nullptr);
        CheckOutputIo(OutputFiles[f]);
        if (result < 0) {
            av().format.av_dump_format(context, static_cast<int>(f), context->url, 1);
            const std::string message = StrFormat(
                "Could not write header for output file #%zu (incorrect codec parameters ?)", f);
            TEngineLogger::GlobalLogger().Log(Task.LogSender(), TLogLevel::llError, message);
            throw EngineException(message);
        }
        if (p.Verbose >= 0) {
            av().format.av_dump_format(context, static_cast<int>(f), context->url, 1);
        }
    }
}

void TConversion::mainLoop() {
    const TPendingSettings& p = Settings;
    while (!Task.StopRequested()) {
        Task.WaitAtSafePoint();
        if (Task.StopRequested()) {
            break;
        }
        int fileIndex = -1;
        double smallest = 1e10;
        bool frameLimitReached = false;
        for (const TOutputStream& ost : Outputs) {
            const TInputStream& ist = Inputs[static_cast<std::size_t>(ost.SourceIndex)];
            const TInputFileState& file = Files[static_cast<std::size_t>(ist.FileIndex)];
            if (ist.PastRecording || file.NoPacket || file.EndOfFile ||
                (Join && ist.FileIndex != CurrentFile)) {
                continue;
            }
            if (ost.FrameNumber >= ost.Spec->MaxFrames) {
                frameLimitReached = true;
                break;
            }
            const double time =
                p.InputSync ? static_cast<double>(ist.ReadTime()) / AV_TIME_BASE : ost.OutputTime;
            if (time < smallest) {
                smallest = time;
                fileIndex = ist.FileIndex;
            }
        }
        if (frameLimitReached) {
            break;
        }
        if (fileIndex < 0 && Join && Files[static_cast<std::size_t>(CurrentFile)].EndOfFile) {
            if (switchInput()) {
                continue;
            }
            break;
        }
        if (fileIndex < 0) {
            bool waiting = false;
            for (TInputFileState& file : Files) {
                waiting = waiting || file.NoPacket;
                file.NoPacket = false;
            }
            if (!waiting) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (p.LimitFileSize != 0 && outputSize() > static_cast<std::int64_t>(p.LimitFileSize)) {
            break;
        }

        TDemuxer& demuxer = Demuxers[static_cast<std::size_t>(fileIndex)];
        TInputFileState& file = Files[static_cast<std::size_t>(fileIndex)];
        AVPacket* packet = Packet.get();
        const int result = demuxer.Read(packet);
        if (result == AVERROR(EAGAIN)) {
            file.NoPacket = true;
            continue;
        }
        if (result < 0) {
            // A medium failing part-way still leaves a playable output of what was read, but
            // the task must not pass for complete.
            if (result == AVERROR(EIO) && ReadError.empty()) {
                ReadError = demuxer.ErrorText(result);
            }
            file.EndOfFile = true;
            if (p.Shortest && !Join) {
                break;
            }
            continue;
        }
        for (TInputFileState& each : Files) {
            each.NoPacket = false;
        }
        if (packet->stream_index >= file.StreamCount) {
            av().codec.av_packet_unref(packet);
            continue;
        }
        const int istIndex = file.FirstStream + packet->stream_index;
        TInputStream& ist = Inputs[static_cast<std::size_t>(istIndex)];
        if (ist.Discard) {
            av().codec.av_packet_unref(packet);
            continue;
        }
        const AVRational timeBase = ist.Stream->time_base;
        demuxer.Adjust(packet, timeBase);
        demuxer.RepairJump(packet, timeBase, ist.ReadNextTime(), ist.ReadTime());
        if (p.RecordingTime != INT64_MAX) {
            const std::int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            if (stamp != AV_NOPTS_VALUE &&
                av().util.av_compare_ts(stamp, timeBase, p.RecordingTime + StartTime,
                                        AV_TIME_BASE_Q) >= 0) {
                ist.PastRecording = true;
                av().codec.av_packet_unref(packet);
                continue;
            }
        }
        if (ist.Stage) {
            sendToStage(ist, packet);
        } else {
            try {
                processPacket(ist, istIndex, packet);
            } catch (const OutputWriteError&) {
                av().codec.av_packet_unref(packet);
                throw;
            } catch (const EngineException& error) {
                av().codec.av_packet_unref(packet);
                packetFailed(ist, error);
            }
            av().codec.av_packet_unref(packet);
        }
        writeStagedPackets();
        const std::int64_t now = av().util.av_gettime_relative();
        if (now - LastReport > ProgressInterval) {
            report(fileIndex, false);
            LastReport = now;
        }
    }
}

bool TConversion::switchInput() {
    // Drain the ended input's decoders; the filter graphs and encoders go on.
    for (std::size_t i = 0; i < Inputs.size(); ++i) {
        TInputStream& ist = Inputs[i];
        if (ist.FileIndex == CurrentFile && ist.DecodingNeeded && !ist.Flushed) {
            decodeAndDeliver(ist, static_cast<int>(i), nullptr, false);
            ist.Flushed = true;
        }
    }
    if (CurrentFile + 1 >= static_cast<int>(Files.size())) {
        return false;
    }
    double end = 0;
    for (const TOutputStream& ost : Outputs) {
        end = std::max<double>(end, ost.OutputTime);
    }
    ++CurrentFile;
    // The next input's time stamps continue where this one's output ended.
    Demuxers[static_cast<std::size_t>(CurrentFile)].Continue(std::llround(end * AV_TIME_BASE));
    for (TOutputStream& ost : Outputs) {
        ost.SourceIndex = ost.SyncIndex = ost.JoinSources[static_cast<std::size_t>(CurrentFile)];
    }
    return true;
}

void TConversion::flush() {
    // The decoding threads drain their streams into the encoders and end.
    for (TInputStream& ist : Inputs) {
        if (ist.Stage) {
            ist.Stage->Finish();
            ist.Flushed = true;
        }
    }
    for (std::size_t i = 0; i < Inputs.size(); ++i) {
        TInputStream& ist = Inputs[i];
        if (ist.DecodingNeeded && !ist.Flushed) {
            decodeAndDeliver(ist, static_cast<int>(i), nullptr, true);
            ist.Flushed = true;
        }
    }
    flushEncoders();
}

void TConversion::startEncoderThreads() {
    for (TOutputStream& ost : Outputs) {
        const bool video = ost.Spec->Kind == AVMEDIA_TYPE_VIDEO;
        // The video statistics file counts frames as they are written: kept inline.
        if (!ost.Encoding() || !ost.EncoderOpen ||
            (!video && ost.Spec->Kind != AVMEDIA_TYPE_AUDIO) ||
            (video && !Settings.VStatsFileName.empty())) {
            continue;
        }
        // A few pictures ahead (or about as long in audio frames): enough to keep the encoder
        // busy while the next one is decoded, few enough that a stop or pause is reached at once.
        const std::size_t depth = video ? 4 : 8;
        TEncoder& encoder = *ost.EncoderStage;
        ost.EncoderThread = std::make_unique<TEncoderThread>(
            [&encoder](AVFrame* frame, const TEncoderThread::TEmit& emit) {
                encoder.Encode(frame, emit);
            },
            depth);
    }
}

void TConversion::startDecodingThreads() {
    // Burning holds pictures back for subtitles read later, and joining switches the decoders
    // between inputs: both keep decoding on the reading thread. So does a conversion run on the
    // main thread, where a decoding thread's hand-over of a preview would wait for a reader that
    // waits for it.
    const IMainThreadDispatcher* dispatcher = MainThreadDispatcher();
    if (BurnSource >= 0 || Join || (dispatcher != nullptr && dispatcher->isMainThread())) {
        return;
    }
    for (std::size_t i = 0; i < Inputs.size(); ++i) {
        TInputStream& ist = Inputs[i];
        if (!ist.DecodingNeeded || ist.Stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
            continue;
        }
        const auto fed = [&](const TOutputStream& ost) {
            return ost.SourceIndex == static_cast<int>(i);
        };
        const bool allThreaded = std::all_of(Outputs.begin(), Outputs.end(), [&](const auto& ost) {
            return !fed(ost) || (ost.EncoderThread && ost.Spec->Kind == AVMEDIA_TYPE_VIDEO);
        });
        if (!allThreaded || std::none_of(Outputs.begin(), Outputs.end(), fed)) {
            continue;
        }
        for (TOutputStream& ost : Outputs) {
            ost.Staged = ost.Staged || fed(ost);
        }
        ist.ReadPts = ist.Pts;
        // A few pictures' worth: the reader runs ahead across audio packets, not much further.
        constexpr std::size_t packetDepth = 8;
        constexpr std::size_t pictureDepth = 4;
        const int istIndex = static_cast<int>(i);
        // With hooks, their picture conversions and drawing get a thread of their own, and the
        // filters and sync another; without, one more hand-over would cost more than it saves.
        TDecodingStages::TPicture hook;
        if (Task.VideoHooked()) {
            hook = [this](AVFrame* frame, std::int64_t ptsUs) {
                if (Task.VideoHooked()) {
                    Task.ApplyFrameHooks(frame, ptsUs);
                }
            };
        }
        ist.Stage = std::make_unique<TDecodingStages>(
            [this, &ist, istIndex](AVPacket* packet) { decodeStaged(ist, istIndex, packet); },
            std::move(hook),
            [this, &ist, istIndex](AVFrame* frame, std::int64_t ptsUs) {
                pictureStaged(ist, istIndex, frame, ptsUs);
            },
            packetDepth, pictureDepth);
    }
}

void TConversion::CloseCodecs() {
    // A decoding thread may be waiting to hand a picture to its encoder: the encoders refuse
    // first, then the decoding threads end, then the encoder threads go before their encoders.
    for (TOutputStream& ost : Outputs) {
        if (ost.EncoderThread) {
            ost.EncoderThread->Abort();
        }
    }
    for (TInputStream& ist : Inputs) {
        ist.Stage.reset();
    }
    for (TOutputStream& ost : Outputs) {
        ost.EncoderThread.reset();
    }
    // The codec-context deleter holds the codec lock while it closes.
    for (TOutputStream& ost : Outputs) {
        ost.Filter.reset();
        if (ost.Spec->Encoder) {
            // The statistics given to pass 2 are ours to free.
            av().util.av_freep(&ost.Spec->Encoder->stats_in);
        }
        ost.EncoderStage.reset();
        ost.Spec->Encoder.reset();
        ost.EncoderOpen = false;
    }
    for (TInputStream& ist : Inputs) {
        ist.Decoder.reset();
    }
}

} // namespace kestrel
