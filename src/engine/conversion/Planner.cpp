/*
 * Turns a task's opened input and output files into a filled TPlan and, separately, writes the
 * output headers. Plan runs its steps in a fixed order. Flat index tables come first, then stream
 * mapping, the picture-subtitle choice, language and default-track marks, and each output's
 * stages. Encoders open after that, and decoders last. The steps share the plan's flat Inputs
 * list, where file f's streams sit at Files[f].FirstStream onward. They also share its Read and
 * Decoded flags, which mapping and stream preparation set and openDecoders reads. WriteHeaders is
 * a separate call that copies metadata and chapters before writing each output's header.
 */
#include "Planner.h"

#include "Chapters.h"
#include "common/TextUtil.h"
#include "engine/media/CodecLock.h"
#include "engine/media/EngineException.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace kestrel {
namespace {

// Falls back to "unknown" when the library has no name for the type, so the error messages never
// format a null pointer.
const char* kindName(AVMediaType type) {
    const char* name = av().util.av_get_media_type_string(type);
    return name != nullptr ? name : "unknown";
}

} // namespace

// Used where the failure must also reach the task's log at error level before the exception
// leaves; the other checks here throw without logging.
void TPlanner::fail(const std::string& message) {
    TEngineLogger::GlobalLogger().Log(m_setup.Task.LogSender(), TLogLevel::llError, message);
    throw EngineException(message);
}

// The order matters: markTracks and prepareStream read each output's Sources, so mapping must come
// first. The decoders open only after every output has set its inputs' Decoded flag.
void TPlanner::Plan(TPlan& plan) {
    buildTables(plan);
    mapStreams(plan);
    chooseBurnSource(plan);
    markTracks(plan);
    for (TPlannedOutput& output : plan.Outputs) {
        prepareStream(plan, output);
        // In join mode, each source's Decoded flag is set to whether this output encodes.
        // prepareStream sets it only for the first source, so the other joined inputs get it here.
        if (m_setup.Join) {
            for (int source : output.Sources) {
                plan.Input(source).Decoded = output.Encoding();
            }
        }
    }
    // Encoders open only after every filter has been built against its still unopened encoder
    // context.
    openEncoders(plan);
    openDecoders(plan);
}

// Lays out one TPlannedInput per stream in file order, with each file's streams contiguous.
// Example: file 0 has 2 streams and file 1 has 3, so file 1's FirstStream is 2 and its stream 1 is
// input 3.
void TPlanner::buildTables(TPlan& plan) {
    const TPendingSettings& p = m_setup.Settings;
    for (std::size_t f = 0; f < m_setup.InputFiles.size(); ++f) {
        AVFormatContext* context = m_setup.InputFiles[f].Context.get();
        TPlannedFile file;
        file.Demuxer = std::make_unique<TDemuxer>(m_setup.InputFiles[f], m_setup.Task, p.CopyTs,
                                                  p.DtsDeltaThreshold, p.Verbose);
        // Taken before this file's streams are pushed, so it equals the flat index of its first
        // stream.
        file.FirstStream = static_cast<int>(plan.Inputs.size());
        file.StreamCount = static_cast<int>(context->nb_streams);
        plan.Files.push_back(std::move(file));
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            TPlannedInput input;
            input.FileIndex = static_cast<int>(f);
            input.Stream = context->streams[i];
            // A decoder forced for this stream, or null to look one up by codec id later.
            input.DecoderCodec = m_setup.InputFiles[f].Decoders[i];
            plan.Inputs.push_back(std::move(input));
        }
    }
    for (std::size_t f = 0; f < m_setup.OutputFiles.size(); ++f) {
        TOutputFile& file = m_setup.OutputFiles[f];
        // An output file with no streams is rejected before any muxer is created for it.
        if (file.Streams.empty()) {
            throw EngineException(StrFormat("Output file #%zu does not contain any stream", f));
        }
        // Muxers are pushed in file order, so Muxers[FileIndex] is an output's muxer.
        plan.Muxers.push_back(std::make_unique<TMuxer>(file, m_setup.Task, p.ExitOnError));
        for (TOutputStreamSpec& spec : file.Streams) {
            TPlannedOutput output;
            output.FileIndex = static_cast<int>(f);
            output.Spec = &spec;
            plan.Outputs.push_back(std::move(output));
        }
    }
}

// Gives each output its Sources and marks those inputs Read. Explicit stream maps win over
// everything else. Next comes join mode, with one source per input file, and otherwise an
// automatic pick.
void TPlanner::mapStreams(TPlan& plan) {
    const TPendingSettings& p = m_setup.Settings;
    // Turns a file/stream pair into a flat index, or -1 when either number is out of range.
    // Example: file 1, stream 1 gives 2 + 1 = 3 with the tables above.
    const auto inputIndex = [&](int file, int stream) {
        if (file < 0 || file >= static_cast<int>(plan.Files.size()) || stream < 0 ||
            stream >= plan.Files[static_cast<std::size_t>(file)].StreamCount) {
            return -1;
        }
        return plan.Files[static_cast<std::size_t>(file)].FirstStream + stream;
    };
    // Prints the output file's layout to the log before a mapping error is thrown.
    const auto dumpOutput = [&](const TPlannedOutput& output) {
        AVFormatContext* out =
            m_setup.OutputFiles[static_cast<std::size_t>(output.FileIndex)].Context.get();
        av().format.av_dump_format(out, output.FileIndex, out->url, 1);
    };
    if (!p.StreamMaps.empty()) {
        // Maps pair with outputs by position across all output files: map i feeds Outputs[i], so
        // the counts must be equal.
        if (p.StreamMaps.size() != plan.Outputs.size()) {
            throw EngineException("Number of stream maps must match number of output streams");
        }
        for (std::size_t i = 0; i < plan.Outputs.size(); ++i) {
            const TStreamMap& map = p.StreamMaps[i];
            const int source = inputIndex(map.FileIndex, map.StreamIndex);
            if (source < 0) {
                throw EngineException(StrFormat("Could not find input stream #%d.%d", map.FileIndex,
                                                map.StreamIndex));
            }
            // The sync pair must also name an existing stream, or the mapping fails.
            if (inputIndex(map.SyncFileIndex, map.SyncStreamIndex) < 0) {
                throw EngineException(StrFormat("Could not find sync stream #%d.%d",
                                                map.SyncFileIndex, map.SyncStreamIndex));
            }
            TPlannedOutput& output = plan.Outputs[i];
            TPlannedInput& input = plan.Input(source);
            // A mapped stream must carry the same media kind as the output it feeds.
            if (input.Stream->codecpar->codec_type != output.Kind()) {
                dumpOutput(output);
                throw EngineException(StrFormat(
                    "Codec type mismatch for mapping #%d.%d (%s) -> #%d.%d (%s)", map.FileIndex,
                    map.StreamIndex, kindName(input.Stream->codecpar->codec_type), output.FileIndex,
                    output.Spec->Stream->index, kindName(output.Kind())));
            }
            output.Sources = {source};
            input.Read = true;
        }
        return;
    }
    // Each output takes, from every input file in order, the first non-discarded stream of its
    // kind. Example: file A holds audio and video, and file B holds only video. A video output
    // then gets Sources {1, 2}. Any file lacking that kind fails the whole plan.
    if (m_setup.Join) {
        for (TPlannedOutput& output : plan.Outputs) {
            for (const TPlannedFile& file : plan.Files) {
                int found = -1;
                for (int s = 0; s < file.StreamCount && found < 0; ++s) {
                    const AVStream* stream = plan.Input(file.FirstStream + s).Stream;
                    if (stream->codecpar->codec_type == output.Kind() &&
                        stream->discard != AVDISCARD_ALL) {
                        found = file.FirstStream + s;
                    }
                }
                if (found < 0) {
                    throw EngineException(StrFormat(
                        "Could not find input stream matching output stream #%d.%d (%s)",
                        output.FileIndex, output.Spec->Stream->index, kindName(output.Kind())));
                }
                output.Sources.push_back(found);
                plan.Input(found).Read = true;
            }
        }
        return;
    }
    for (TPlannedOutput& output : plan.Outputs) {
        // SourceStream counts within the first input file only. An out-of-range value yields -1
        // and falls through to the search.
        int chosen = output.Spec->SourceStream >= 0 ? inputIndex(0, output.Spec->SourceStream) : -1;
        for (std::size_t f = 0; f < plan.Files.size() && chosen < 0; ++f) {
            const TPlannedFile& file = plan.Files[f];
            AVFormatContext* context = m_setup.InputFiles[f].Context.get();
            // The libraries' own pick (the stream probing saw most of) when it is still free.
            const int best =
                av().format.av_find_best_stream(context, output.Kind(), -1, -1, nullptr, 0);
            // Pass 0 takes only the library's best stream, and pass 1 takes any free stream of the
            // kind. A stream already Read by an earlier output is skipped in both passes. When no
            // best stream exists, the result is negative and pass 0 matches nothing.
            for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
                for (int s = 0; s < file.StreamCount; ++s) {
                    const TPlannedInput& input = plan.Input(file.FirstStream + s);
                    if (input.Stream->codecpar->codec_type == output.Kind() &&
                        input.Stream->discard != AVDISCARD_ALL && !input.Read &&
                        (pass == 1 || s == best)) {
                        chosen = file.FirstStream + s;
                        break;
                    }
                }
            }
        }
        // When every stream of the kind is taken, the last one of that kind across all files is
        // reused, so two outputs may share one input.
        if (chosen < 0) {
            for (std::size_t i = plan.Inputs.size(); i-- > 0;) {
                if (plan.Inputs[i].Stream->codecpar->codec_type == output.Kind() &&
                    plan.Inputs[i].Stream->discard != AVDISCARD_ALL) {
                    chosen = static_cast<int>(i);
                    break;
                }
            }
        }
        if (chosen < 0) {
            dumpOutput(output);
            throw EngineException(
                StrFormat("Could not find input stream matching output stream #%d.%d (%s)",
                          output.FileIndex, output.Spec->Stream->index, kindName(output.Kind())));
        }
        output.Sources = {chosen};
        plan.Input(chosen).Read = true;
    }
}

// Takes the first non-discarded bitmap subtitle stream. When BurnStreamId is above 0, only the
// stream whose container id equals it qualifies. The chosen stream is read and decoded even if no
// output maps it.
void TPlanner::chooseBurnSource(TPlan& plan) {
    if (!m_setup.Settings.BurnSubtitles) {
        return;
    }
    for (std::size_t i = 0; i < plan.Inputs.size(); ++i) {
        TPlannedInput& input = plan.Inputs[i];
        const AVCodecParameters* parameters = input.Stream->codecpar;
        const AVCodecDescriptor* descriptor =
            av().codec.avcodec_descriptor_get(parameters->codec_id);
        const int wanted = m_setup.Settings.BurnStreamId;
        if (parameters->codec_type == AVMEDIA_TYPE_SUBTITLE && descriptor != nullptr &&
            (descriptor->props & AV_CODEC_PROP_BITMAP_SUB) != 0 &&
            input.Stream->discard != AVDISCARD_ALL && (wanted <= 0 || input.Stream->id == wanted)) {
            plan.BurnSource = static_cast<int>(i);
            input.Decoded = true;
            input.Read = true;
            return;
        }
    }
    // Finding none is only a warning, and BurnSource stays -1.
    TEngineLogger::GlobalLogger().Log(m_setup.Task.LogSender(), TLogLevel::llWarning,
                                      "The input has no picture subtitles to draw");
}

void TPlanner::markTracks(TPlan& plan) {
    // Audio outputs are counted per output file first, so the default-track rule below knows
    // whether a file has several.
    std::vector<int> audioTracks(plan.Muxers.size(), 0);
    for (const TPlannedOutput& output : plan.Outputs) {
        audioTracks[static_cast<std::size_t>(output.FileIndex)] += output.Kind() == AVMEDIA_TYPE_AUDIO;
    }
    std::vector<bool> defaultGiven(plan.Muxers.size(), false);
    for (TPlannedOutput& output : plan.Outputs) {
        AVStream* stream = output.Spec->Stream;
        const AVStream* source = plan.Input(output.Sources.front()).Stream;
        // A language already set on the output is kept. Otherwise the first source's language is
        // copied, unless it is "und".
        if (av().util.av_dict_get(stream->metadata, "language", nullptr, 0) == nullptr) {
            const AVDictionaryEntry* language =
                av().util.av_dict_get(source->metadata, "language", nullptr, 0);
            if (language != nullptr && std::string_view(language->value) != "und") {
                av().util.av_dict_set(&stream->metadata, "language", language->value, 0);
            }
        }
        const auto file = static_cast<std::size_t>(output.FileIndex);
        // Of several sound tracks the first plays; subtitle tracks show when asked for.
        if (output.Kind() == AVMEDIA_TYPE_AUDIO && audioTracks[file] > 1) {
            stream->disposition = defaultGiven[file] ? 0 : AV_DISPOSITION_DEFAULT;
            defaultGiven[file] = true;
        }
    }
}

// Copying outputs take the source's parameters and return early without marking the input decoded.
// Encoding outputs get their audio converter, or their video filter and sync, and mark the first
// source Decoded.
void TPlanner::prepareStream(TPlan& plan, TPlannedOutput& output) {
    const TPendingSettings& p = m_setup.Settings;
    IConversionTask& task = m_setup.Task;
    TPlannedInput& input = plan.Input(output.Sources.front());
    AVStream* stream = output.Spec->Stream;
    const AVCodecParameters* parameters = input.Stream->codecpar;
    const AVOutputFormat* format =
        m_setup.OutputFiles[static_cast<std::size_t>(output.FileIndex)].Context->oformat;
    // Copied frames are never decoded, so settings that need decoded frames are rejected below.
    if (!output.Encoding()) {
        if (output.Kind() == AVMEDIA_TYPE_VIDEO) {
            // Containers such as Matroska need every copied picture's time, which program
            // streams give only now and then: the demuxer works out the others.
            m_setup.InputFiles[static_cast<std::size_t>(input.FileIndex)].Context->flags |=
                AVFMT_FLAG_GENPTS;
        }
        if (output.Kind() == AVMEDIA_TYPE_AUDIO && p.AudioVolume != 256) {
            throw EngineException(
                "-acodec copy and -vol are incompatible (frames are not decoded)");
        }
        if (output.Kind() == AVMEDIA_TYPE_VIDEO) {
            if (task.CustomHookBound()) {
                throw EngineException(
                    "-vcodec copy and CustomHook are incompatible (frames are not decoded)");
            }
            if (task.HookLibrariesLoaded()) {
                throw EngineException(
                    "-vcodec copy and -vhook are incompatible (frames are not decoded)");
            }
            if (task.Previewing()) {
                throw EngineException(
                    "-vcodec copy and PostHooks are incompatible (frames are not decoded)");
            }
        }
        // A tag already set on the output is saved here, because the parameter copy overwrites it.
        const std::uint32_t forcedTag = stream->codecpar->codec_tag;
        if (av().codec.avcodec_parameters_copy(stream->codecpar, parameters) < 0) {
            throw EngineException("av_mallocz fail");
        }
        // The source's tag is kept when the format has no tag table, when the table maps that tag
        // back to the same codec, or when the table has no tag for this codec. Otherwise the tag
        // is set to 0, which leaves the choice to the muxer.
        const bool tagFits =
            format->codec_tag == nullptr ||
            av().format.av_codec_get_id(format->codec_tag, parameters->codec_tag) ==
                parameters->codec_id ||
            av().format.av_codec_get_tag(format->codec_tag, parameters->codec_id) == 0;
        stream->codecpar->codec_tag = forcedTag != 0 ? forcedTag
                                      : tagFits      ? parameters->codec_tag
                                                     : 0;
        // The copied stream starts with the input's time base and average frame rate.
        stream->time_base = input.Stream->time_base;
        stream->avg_frame_rate = input.Stream->avg_frame_rate;
        // The copy aspect ratio applies only when its numerator is non-zero. It is set on both the
        // stream and its parameters.
        if (output.Kind() == AVMEDIA_TYPE_VIDEO && output.Spec->CopyAspect.num != 0) {
            stream->sample_aspect_ratio = output.Spec->CopyAspect;
            stream->codecpar->sample_aspect_ratio = output.Spec->CopyAspect;
        }
        // block_align is cleared for AC-3, and for MP3 whose block_align is 1; other audio keeps
        // the copied value.
        if (output.Kind() == AVMEDIA_TYPE_AUDIO &&
            ((parameters->codec_id == AV_CODEC_ID_MP3 && parameters->block_align == 1) ||
             parameters->codec_id == AV_CODEC_ID_AC3)) {
            stream->codecpar->block_align = 0;
        }
        return;
    }
    // The encoder context comes from the spec and is not open yet; its fields feed the stages
    // built below.
    AVCodecContext* encoder = output.Spec->Encoder.get();
    switch (output.Kind()) {
    case AVMEDIA_TYPE_AUDIO: {
        const TAudioSyncSetup sync{p.AudioSyncMethod, p.AudioDriftThreshold, p.Verbose};
        output.Audio = std::make_unique<TAudioConverter>(encoder, sync, task);
        break;
    }
    case AVMEDIA_TYPE_VIDEO: {
        // A negative pixel format means the decoder cannot tell what the filter would receive.
        if (parameters->format < 0) {
            throw EngineException("Video pixel format is unknown, stream cannot be encoded");
        }
        // The stream's aspect ratio is preferred, and the codec parameters' ratio is used when the
        // stream's numerator is 0.
        const AVRational sar = input.Stream->sample_aspect_ratio.num != 0
                                   ? input.Stream->sample_aspect_ratio
                                   : parameters->sample_aspect_ratio;
        TVideoFilterSetup setup;
        setup.Deinterlace = p.Deinterlace;
        setup.Deinterlacing = p.Deinterlacing;
        setup.CropLeft = p.CropLeft;
        setup.CropRight = p.CropRight;
        setup.CropTop = p.CropTop;
        setup.CropBottom = p.CropBottom;
        setup.FilterText = p.VideoFilters;
        setup.ScalerFlags = m_setup.ScalerFlags;
        output.Filter = std::make_unique<TVideoFilter>(std::move(setup), encoder);
        int method = p.VideoSyncMethod;
        // -1 chooses automatically: method 2 for formats flagged AVFMT_VARIABLE_FPS, and 1
        // otherwise.
        if (method == -1) {
            method = (format->flags & AVFMT_VARIABLE_FPS) != 0 ? 2 : 1;
        }
        output.Sync = std::make_unique<TVideoSync>(method);
        const AVRational timeBase = input.Stream->time_base;
        // EncoderOpen is still false here, because openEncoders runs only after every output is
        // prepared.
        output.Filter->Build(parameters->width, parameters->height, parameters->format, sar,
                             timeBase, output.EncoderOpen);
        // NTSC DV samples colour 4:1:1: a 4:2:0 picture has no DV profile at 480 lines.
        if (encoder->codec_id == AV_CODEC_ID_DVVIDEO && encoder->height == 480 &&
            encoder->pix_fmt == AV_PIX_FMT_YUV420P) {
            encoder->pix_fmt = AV_PIX_FMT_YUV411P;
            // The filter is rebuilt with the same input after the encoder's pixel format changes.
            output.Filter->Build(parameters->width, parameters->height, parameters->format, sar,
                                 timeBase, output.EncoderOpen);
        }
        break;
    }
    // Subtitles need no stage here, but the source is still marked decoded below.
    case AVMEDIA_TYPE_SUBTITLE:
        break;
    default:
        throw EngineException("invalid codec_type of output stream");
    }
    // Only the first source is marked here; join mode marks the rest in Plan.
    input.Decoded = true;
}

// Opens each encoding output's codec, then copies the settled parameters back to the stream. The
// loop index i names the pass log file.
void TPlanner::openEncoders(TPlan& plan) {
    for (std::size_t i = 0; i < plan.Outputs.size(); ++i) {
        TPlannedOutput& output = plan.Outputs[i];
        AVStream* stream = output.Spec->Stream;
        if (output.Encoding()) {
            AVCodecContext* encoder = output.Spec->Encoder.get();
            if (encoder->codec == nullptr) {
                throw EngineException(
                    StrFormat("Encoder (codec id %d) not found for output stream #%d.%d (%s)",
                              stream->codecpar->codec_id, output.FileIndex, stream->index,
                              kindName(output.Kind())));
            }
            // A subtitle encoder takes its size from the source stream and counts time in
            // microseconds.
            if (output.Kind() == AVMEDIA_TYPE_SUBTITLE) {
                const AVCodecParameters* input =
                    plan.Input(output.Sources.front()).Stream->codecpar;
                encoder->width = input->width;
                encoder->height = input->height;
                encoder->time_base = AV_TIME_BASE_Q;
            }
            output.Encoder =
                std::make_unique<TEncoder>(encoder, stream, output.Kind() == AVMEDIA_TYPE_VIDEO);
            const std::string& prefix = m_setup.Settings.PassLogFileName;
            // The pass log is named from PassLogFileName, or "ffmpeg2pass" when that is empty,
            // plus "-i.log". For example, output 3 gets "ffmpeg2pass-3.log". The name is cut to at
            // most 1023 characters.
            output.Encoder->PreparePasses(((prefix.empty() ? std::string("ffmpeg2pass") : prefix) +
                                           "-" + std::to_string(i) + ".log")
                                              .substr(0, 1023));
            // A failed open forgets the codec; its name is needed for the message.
            const AVCodec* codec = encoder->codec;
            if (OpenCodec(encoder, codec, nullptr) < 0) {
                fail(StrFormat(
                    "Error while opening encoder for output stream #%d.%d (%s) - maybe incorrect "
                    "parameters such as bit_rate, rate, width or height. Please check error log "
                    "message to find out more detail information.",
                    output.FileIndex, stream->index, codec->name));
            }
            output.EncoderOpen = true;
            // The stream takes the opened encoder's parameters and time base, and for video its
            // frame rate and aspect ratio, so the muxer sees what the encoder settled on.
            av().codec.avcodec_parameters_from_context(stream->codecpar, encoder);
            stream->time_base = encoder->time_base;
            if (output.Kind() == AVMEDIA_TYPE_VIDEO) {
                stream->avg_frame_rate = encoder->framerate;
                stream->sample_aspect_ratio = encoder->sample_aspect_ratio;
            }
            // Totals the encoders' extradata sizes; copied streams add nothing.
            plan.HeaderBytes += encoder->extradata_size;
        }
        // Bitstream filters are attached for every output, whether copied or encoded.
        plan.Muxers[static_cast<std::size_t>(output.FileIndex)]->AddBitstreamFilters(
            stream, output.Spec->BitstreamFilters);
    }
}

// Opens a decoder for every input marked Decoded, using the forced codec or else the default
// decoder for the codec id.
void TPlanner::openDecoders(TPlan& plan) {
    for (std::size_t i = 0; i < plan.Inputs.size(); ++i) {
        TPlannedInput& input = plan.Inputs[i];
        if (!input.Decoded) {
            continue;
        }
        const AVCodecParameters* parameters = input.Stream->codecpar;
        const char* kind = kindName(parameters->codec_type);
        const AVCodec* codec = input.DecoderCodec != nullptr
                                   ? input.DecoderCodec
                                   : av().codec.avcodec_find_decoder(parameters->codec_id);
        if (codec == nullptr) {
            fail(StrFormat("Decoder (codec id %d) not found for input stream #%d.%d (%s)",
                           parameters->codec_id, input.FileIndex, input.Stream->index, kind));
        }
        input.Decoder = std::make_unique<TDecoder>(input.Stream, codec);
        const std::string& palette = m_setup.Settings.SubtitlePalette;
        // The palette option goes only to the burn source's decoder, and only when one is given.
        if (static_cast<int>(i) == plan.BurnSource && !palette.empty()) {
            input.Decoder->SetOption("palette", palette);
        }
        if (input.Decoder->Open() < 0) {
            fail(StrFormat("Error while opening decoder for input stream #%d.%d (%s)",
                           input.FileIndex, input.Stream->index, kind));
        }
        // FirstPts moves back by the decoder's delayed pictures, in microseconds. Example:
        // has_b_frames 2 at 25 fps gives -2 × 1,000,000 / 25 = -80,000. Without a positive frame
        // rate it stays 0.
        const AVRational rate = input.Stream->avg_frame_rate;
        if (rate.num > 0 && rate.den > 0) {
            input.FirstPts =
                -std::llround(static_cast<double>(input.Decoder->Context()->has_b_frames) *
                              AV_TIME_BASE / av_q2d(rate));
        }
    }
}

// Checks each metadata map's file indices and copies input metadata without overwriting keys the
// output already has. Chapters are then copied, and each output's header is written in file order.
void WriteHeaders(const TPendingSettings& settings, IConversionTask& task,
                  std::vector<TInputFile>& inputs, std::vector<TOutputFile>& outputs) {
    for (const TMetaDataMap& map : settings.MetaDataMaps) {
        if (map.OutputFile < 0 || map.OutputFile >= static_cast<int>(outputs.size())) {
            throw EngineException(StrFormat("Invalid output file index %d map_meta_data(%d,%d)",
                                            map.OutputFile, map.OutputFile, map.InputFile));
        }
        if (map.InputFile < 0 || map.InputFile >= static_cast<int>(inputs.size())) {
            throw EngineException(StrFormat("Invalid input file index %d map_meta_data(%d,%d)",
                                            map.InputFile, map.OutputFile, map.InputFile));
        }
        av().util.av_dict_copy(&outputs[static_cast<std::size_t>(map.OutputFile)].Context->metadata,
                               inputs[static_cast<std::size_t>(map.InputFile)].Context->metadata,
                               AV_DICT_DONT_OVERWRITE);
    }
    CopyChapters(inputs, outputs, settings.StartTime, settings.RecordingTime);
    for (std::size_t f = 0; f < outputs.size(); ++f) {
        AVFormatContext* context = outputs[f].Context.get();
        // Matroska would otherwise mark the first subtitle track as one to show.
        if (context->oformat->priv_class != nullptr &&
            av().util.av_opt_find(context->priv_data, "default_mode", nullptr, 0, 0) != nullptr) {
            av().util.av_opt_set(context->priv_data, "default_mode", "infer_no_subs", 0);
        }
        const int result = av().format.avformat_write_header(context, nullptr);
        // Output I/O is checked right after the write, before a failed result is reported.
        CheckOutputIo(outputs[f]);
        if (result < 0) {
            av().format.av_dump_format(context, static_cast<int>(f), context->url, 1);
            const std::string message = StrFormat(
                "Could not write header for output file #%zu (incorrect codec parameters ?)", f);
            TEngineLogger::GlobalLogger().Log(task.LogSender(), TLogLevel::llError, message);
            throw EngineException(message);
        }
        // After a successful write, the layout is printed only when Verbose is 0 or above.
        if (settings.Verbose >= 0) {
            av().format.av_dump_format(context, static_cast<int>(f), context->url, 1);
        }
    }
}

} // namespace kestrel
