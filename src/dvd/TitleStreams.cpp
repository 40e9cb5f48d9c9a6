/*
 * Fills in FFmpeg's stream records for an opened DVD title from the plug-in's TDVDStreamInfo.
 * DescribeTitleStreams first adds kept subtitle streams the demuxer has not created yet. It then
 * matches the title's subtitle and audio entries to streams by id and media type. Matched subtitle
 * streams get a language and a setup text of frame size and palette, with greys when the disc
 * gives no colours, and audio streams get a language. Chapters come last, built from the
 * start-time table unless the demuxer made some already.
 */
#include "TitleStreams.h"

#include "common/TextUtil.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

namespace kestrel {
namespace {

// ISO 639-1 to ISO 639-2/B, the codes Matroska and MP4 expect: the languages discs carry.
constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {
    {"aa", "aar"}, {"af", "afr"}, {"am", "amh"}, {"ar", "ara"}, {"as", "asm"}, {"az", "aze"},
    {"be", "bel"}, {"bg", "bul"}, {"bn", "ben"}, {"bo", "tib"}, {"br", "bre"}, {"bs", "bos"},
    {"ca", "cat"}, {"co", "cos"}, {"cs", "cze"}, {"cy", "wel"}, {"da", "dan"}, {"de", "ger"},
    {"el", "gre"}, {"en", "eng"}, {"eo", "epo"}, {"es", "spa"}, {"et", "est"}, {"eu", "baq"},
    {"fa", "per"}, {"fi", "fin"}, {"fo", "fao"}, {"fr", "fre"}, {"fy", "fry"}, {"ga", "gle"},
    {"gd", "gla"}, {"gl", "glg"}, {"gu", "guj"}, {"he", "heb"}, {"hi", "hin"}, {"hr", "hrv"},
    {"hu", "hun"}, {"hy", "arm"}, {"id", "ind"}, {"is", "ice"}, {"it", "ita"}, {"iw", "heb"},
    {"ja", "jpn"}, {"ka", "geo"}, {"kk", "kaz"}, {"km", "khm"}, {"kn", "kan"}, {"ko", "kor"},
    {"ku", "kur"}, {"la", "lat"}, {"lb", "ltz"}, {"lo", "lao"}, {"lt", "lit"}, {"lv", "lav"},
    {"mk", "mac"}, {"ml", "mal"}, {"mn", "mon"}, {"mr", "mar"}, {"ms", "may"}, {"mt", "mlt"},
    {"my", "bur"}, {"nb", "nob"}, {"ne", "nep"}, {"nl", "dut"}, {"nn", "nno"}, {"no", "nor"},
    {"oc", "oci"}, {"pa", "pan"}, {"pl", "pol"}, {"ps", "pus"}, {"pt", "por"}, {"rm", "roh"},
    {"ro", "rum"}, {"ru", "rus"}, {"sa", "san"}, {"sk", "slo"}, {"sl", "slv"}, {"sq", "alb"},
    {"sr", "srp"}, {"sv", "swe"}, {"sw", "swa"}, {"ta", "tam"}, {"te", "tel"}, {"tg", "tgk"},
    {"th", "tha"}, {"tl", "tgl"}, {"tr", "tur"}, {"uk", "ukr"}, {"ur", "urd"}, {"uz", "uzb"},
    {"vi", "vie"}, {"yi", "yid"}, {"zh", "chi"}, {"zu", "zul"},
};

// The code field need not end in a zero, so strnlen bounds it to the field's four bytes; an empty
// or unlisted code becomes "und".
void setLanguage(AVStream* stream, const char (&code)[4]) {
    const std::string language = Iso639Part2(std::string(code, strnlen(code, sizeof code)));
    av().util.av_dict_set(&stream->metadata, "language", language.c_str(), 0);
}

// The subpicture stream 0x20 + n, made when the library has not met it yet: the demuxer files
// its packets under the stream with its id whenever they come.
AVStream* lateSubtitleStream(AVFormatContext* context, int id) {
    AVStream* stream = av().format.avformat_new_stream(context, nullptr);
    if (stream == nullptr) {
        return nullptr;
    }
    stream->id = id;
    // The 90 kHz MPEG clock. A failed allocation returns null, and addLateSubtitles ignores that.
    stream->time_base = AVRational{1, 90000};
    stream->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
    stream->codecpar->codec_id = AV_CODEC_ID_DVD_SUBTITLE;
    return stream;
}

void setSetup(AVStream* stream, const std::string& setup) {
    AVCodecParameters* parameters = stream->codecpar;
    // Old extradata is freed first so describing twice does not leak it. The padding FFmpeg
    // requires is zeroed, and if allocation fails the stream is left with none.
    av().util.av_freep(&parameters->extradata);
    parameters->extradata_size = 0;
    auto* data = static_cast<std::uint8_t*>(
        av().util.av_mallocz(setup.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (data == nullptr) {
        return;
    }
    std::memcpy(data, setup.data(), setup.size());
    parameters->extradata = data;
    parameters->extradata_size = static_cast<int>(setup.size());
}

void addChapters(AVFormatContext* context, const TDVDStreamInfo& info) {
    // Chapters the demuxer made already are kept.
    if (context->nb_chapters > 0 || info.ChapterCount < 1) {
        return;
    }
    const std::int64_t origin = context->start_time != AV_NOPTS_VALUE ? context->start_time : 0;
    // Converts seconds to AV_TIME_BASE units from the context's start: with a start of 0, 12.5 s
    // gives 12500000.
    const auto at = [&](double seconds) { return origin + std::llround(seconds * AV_TIME_BASE); };
    int count = 0;
    // At most 99 chapters, since chapter i ends at ChapterStarts[i + 1] and the table holds 100
    // entries.
    for (int i = 0; i < info.ChapterCount && i < 99; ++i) {
        auto* chapter = static_cast<AVChapter*>(av().util.av_mallocz(sizeof(AVChapter)));
        if (chapter == nullptr) {
            break;
        }
        chapter->id = info.FirstChapter + i;
        chapter->time_base = AV_TIME_BASE_Q;
        chapter->start = at(info.ChapterStarts[i]);
        chapter->end = at(info.ChapterStarts[i + 1]);
        av().util.av_dict_set(&chapter->metadata, "title",
                              ("Chapter " + std::to_string(chapter->id)).c_str(), 0);
        av().util.av_dynarray_add(&context->chapters, &count, chapter);
        // A null array means the add failed; the chapter not added is freed and no chapters are
        // recorded.
        if (context->chapters == nullptr) {
            av().util.av_dict_free(&chapter->metadata);
            av().util.av_free(chapter);
            count = 0;
            break;
        }
    }
    context->nb_chapters = static_cast<unsigned>(count);
}

void addLateSubtitles(AVFormatContext* context, std::uint32_t subtitleMask) {
    // Each set bit n asks for stream 0x20 + n, which is made only when no stream of any kind has
    // that id.
    for (int n = 0; n < 32; ++n) {
        if ((subtitleMask >> n & 1) == 0) {
            continue;
        }
        bool found = false;
        for (unsigned s = 0; s < context->nb_streams && !found; ++s) {
            found = context->streams[s]->id == 0x20 + n;
        }
        if (!found) {
            lateSubtitleStream(context, 0x20 + n);
        }
    }
}

} // namespace

std::string Iso639Part2(const std::string& part1) {
    // A linear search of the table: "de" gives "ger", and anything unlisted, the empty code
    // included, gives "und".
    for (const auto& [two, three] : kLanguages) {
        if (two == part1) {
            return std::string(three);
        }
    }
    return "und";
}

// A "size: WxH" line and a "palette: " line of 16 six-digit hex colours joined by ", ", each
// ending in a newline; 720 by 576 gives "size: 720x576".
std::string SubpictureSetup(int width, int height, const std::uint32_t (&palette)[16]) {
    std::string text = StrFormat("size: %dx%d\npalette: ", width, height);
    for (int i = 0; i < 16; ++i) {
        text += StrFormat("%s%06x", i == 0 ? "" : ", ", palette[i] & 0xFFFFFF);
    }
    return text + "\n";
}

void GreyPalette(std::uint32_t (&palette)[16]) {
    for (std::uint32_t i = 0; i < 16; ++i) {
        // Steps of 0x11 from black to white with equal red, green and blue: entry 1 is 0x111111
        // and entry 15 is 0xffffff.
        const std::uint32_t level = i * 0x11;
        palette[i] = level << 16 | level << 8 | level;
    }
}

void DescribeTitleStreams(AVFormatContext* context, const TDVDStreamInfo& info,
                          std::uint32_t keptSubtitles) {
    // Late subtitle streams are added first so the matching below can find and set them up.
    addLateSubtitles(context, keptSubtitles);
    const TDVDTitleInfo& title = info.Title;
    std::uint32_t palette[16];
    std::memcpy(palette, info.Palette, sizeof palette);
    // Greys are used only when the disc gives no colours and the title has subtitles; otherwise
    // the disc's palette is kept.
    if (info.HasPalette == 0 && title.SubtitleCount > 0) {
        GreyPalette(palette);
    }
    const std::string setup = SubpictureSetup(title.Width, title.Height, palette);
    // Starts true when the disc gave colours, so the grey warning is logged at most once, and only
    // when a subtitle stream is actually set up.
    bool greyLogged = info.HasPalette != 0;
    // Counts are capped at the array sizes, 32 subtitles here and 8 audio entries below. Entries
    // with no stream of that id and type are skipped.
    for (int i = 0; i < title.SubtitleCount && i < 32; ++i) {
        const TDVDSubtitleEntry& entry = title.Subtitle[i];
        AVStream* stream = nullptr;
        for (unsigned s = 0; s < context->nb_streams && stream == nullptr; ++s) {
            if (context->streams[s]->id == entry.StreamId &&
                context->streams[s]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE) {
                stream = context->streams[s];
            }
        }
        if (stream == nullptr) {
            continue;
        }
        setLanguage(stream, entry.LanguageCode);
        setSetup(stream, setup);
        if (!greyLogged) {
            TEngineLogger::GlobalLogger().Log(
                nullptr, TLogLevel::llWarning,
                "The DVD gives no subtitle colours; its subtitles are shown in greys");
            greyLogged = true;
        }
    }
    for (int i = 0; i < title.AudioCount && i < 8; ++i) {
        const TDVDAudioEntry& entry = title.Audio[i];
        // No break: every audio stream with the id gets the language.
        for (unsigned s = 0; s < context->nb_streams; ++s) {
            if (context->streams[s]->id == entry.StreamId &&
                context->streams[s]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                setLanguage(context->streams[s], entry.LanguageCode);
            }
        }
    }
    addChapters(context, info);
}

} // namespace kestrel
