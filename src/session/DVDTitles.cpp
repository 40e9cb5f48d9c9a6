// DVD title rows: their texts, their records, the stream lists and the chapter arithmetic of the
// DVD controls.
#include "DVDTitles.h"

#include "FileBatch.h"

#include "common/TimeText.h"
#include "dvd/DVDPlugIn.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestrel {
namespace {

std::string language(const char (&field)[64]) {
    return std::string(field, strnlen(field, sizeof field));
}

int wholeSeconds(double seconds) {
    return seconds > 0 && seconds < 2e9 ? static_cast<int>(std::floor(seconds)) : 0;
}

} // namespace

TTitleRowTexts TitleRowTexts(const TDVDTitleInfo& info) {
    return {"   " + FormatDuration(wholeSeconds(info.LengthSeconds)),
            "   " + std::to_string(info.Width) + " x " + std::to_string(info.Height),
            "   " + DVDStreamTypeName(info.VideoStreamType)};
}

std::string TitleCaption(int titleIndex) {
    return "DVD Title " + std::to_string(titleIndex + 1);
}

std::string TitleSourceName(int titleIndex, const std::string& root) {
    return TitleCaption(titleIndex) + " in " + root;
}

TChapterSpan ChapterSpan(const TlvFilesRecord& row) {
    if (!DVDPlugInLoaded()) {
        return {};
    }
    const std::vector<double> lengths = DVDChapterLengths(row.TitleIndex);
    const int count = static_cast<int>(lengths.size());
    if (count == 0) {
        return {};
    }
    const int from = std::clamp(row.ChapterFrom > 0 ? row.ChapterFrom : 1, 1, count);
    const int to = std::clamp(row.ChapterTo > 0 ? row.ChapterTo : count, from, count);
    double before = 0;
    double inside = 0;
    for (int chapter = 1; chapter <= to; ++chapter) {
        (chapter < from ? before : inside) += lengths[static_cast<std::size_t>(chapter - 1)];
    }
    return {static_cast<std::int64_t>(std::llround(before * 1e6)),
            static_cast<std::int64_t>(std::llround(inside * 1e6))};
}

std::string TrimLengthText(const TlvFilesRecord& row) {
    const TChapterSpan span = ChapterSpan(row);
    const std::int64_t chapters =
        span.LengthUs >= 0
            ? span.LengthUs
            : static_cast<std::int64_t>(wholeSeconds(row.TitleInfo.LengthSeconds)) * 1000000;
    const std::int64_t planned = PlannedLength(row, chapters);
    return "   " + FormatDuration(std::max<std::int64_t>(planned, 0) / 1000000);
}

TlvFilesRecord NewTitleRecord(const TDVDTitleInfo& info, int titleIndex) {
    TlvFilesRecord row;
    row.TitleInfo = info;
    row.TitleIndex = titleIndex;
    row.DurationSeconds = wholeSeconds(info.LengthSeconds);
    row.ChapterFrom = 1;
    row.ChapterTo = info.ChapterCount;
    if (info.AudioCount > 0) {
        row.AudioStreamId = info.Audio[0].StreamId;
        row.AudioIndex = 0;
    }
    // "Default": subtitles drawn into the picture cannot be taken out again, so only a stream
    // the user picks is drawn.
    row.SubtitleStreamId = 0;
    row.SubtitleIndex = std::max(info.SubtitleCount, 0);
    return row;
}

std::vector<std::string> AudioItems(const TDVDTitleInfo& info) {
    std::vector<std::string> items;
    for (int i = 0; i < info.AudioCount && i < 8; ++i) {
        items.push_back(std::to_string(info.Audio[i].StreamId) + "  " +
                        language(info.Audio[i].Language));
    }
    return items;
}

std::vector<std::string> SubtitleItems(const TDVDTitleInfo& info) {
    std::vector<std::string> items;
    for (int i = 0; i < info.SubtitleCount && i < 32; ++i) {
        items.push_back(std::to_string(info.Subtitle[i].StreamId) + "  " +
                        language(info.Subtitle[i].Language));
    }
    items.push_back("Default");
    return items;
}

int ShownAudioItem(const TlvFilesRecord& row) {
    return row.AudioIndex >= 0 && row.AudioIndex < row.TitleInfo.AudioCount ? row.AudioIndex : 0;
}

int ShownSubtitleItem(const TlvFilesRecord& row) {
    const int count = std::clamp(row.TitleInfo.SubtitleCount, 0, 32);
    return row.SubtitleIndex >= 0 && row.SubtitleIndex <= count ? row.SubtitleIndex : 0;
}

void ChooseAudio(TlvFilesRecord& row, int item) {
    if (item < 0 || item >= std::min(row.TitleInfo.AudioCount, 8)) {
        return;
    }
    row.AudioStreamId = row.TitleInfo.Audio[item].StreamId;
    row.AudioIndex = item;
}

void ChooseSubtitle(TlvFilesRecord& row, int item) {
    const int count = std::min(row.TitleInfo.SubtitleCount, 32);
    if (count <= 0 || item < 0 || item > count) {
        return;
    }
    row.SubtitleStreamId = item < count ? row.TitleInfo.Subtitle[item].StreamId : 0;
    row.SubtitleIndex = item;
}

void StepChapters(TlvFilesRecord& row, TChapterStep step) {
    const int count = row.TitleInfo.ChapterCount;
    std::int32_t& from = row.ChapterFrom;
    std::int32_t& to = row.ChapterTo;
    switch (step) {
    case TChapterStep::FromUp:
    case TChapterStep::FromDown:
        if (from <= 0) {
            return;
        }
        if (step == TChapterStep::FromUp && from < count) {
            ++from;
        } else if (step == TChapterStep::FromDown && from > 1 && from <= count) {
            --from;
        }
        if (to < from) {
            to = from;
        }
        break;
    case TChapterStep::ToUp:
    case TChapterStep::ToDown:
        if (to <= 0) {
            return;
        }
        if (step == TChapterStep::ToUp && to < count) {
            ++to;
        } else if (step == TChapterStep::ToDown && to > 1 && to <= count) {
            --to;
        }
        if (to < from) {
            from = to;
        }
        break;
    }
}

} // namespace kestrel
