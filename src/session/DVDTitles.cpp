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
    // strnlen stops at the first NUL; a field with no NUL yields all 64 characters.
    return std::string(field, strnlen(field, sizeof field));
}

int wholeSeconds(double seconds) {
    // The value is floored, so 125.9 gives 125. Zero, negative, NaN (every comparison is false)
    // and values of 2e9 or more give 0, which keeps the cast within int.
    return seconds > 0 && seconds < 2e9 ? static_cast<int>(std::floor(seconds)) : 0;
}

std::vector<int> audioIds(const TDVDTitleInfo& info) {
    std::vector<int> ids;
    // No more than 8 entries are read, whatever AudioCount says; subtitles are capped at 32 the
    // same way.
    for (int i = 0; i < info.AudioCount && i < 8; ++i) {
        ids.push_back(info.Audio[i].StreamId);
    }
    return ids;
}

std::vector<int> subtitleIds(const TDVDTitleInfo& info) {
    std::vector<int> ids;
    for (int i = 0; i < info.SubtitleCount && i < 32; ++i) {
        ids.push_back(info.Subtitle[i].StreamId);
    }
    return ids;
}

// The ids of `wanted` the title has, in the title's order.
std::vector<std::int32_t> inTitleOrder(const std::vector<int>& title,
                                       const std::vector<int>& wanted) {
    // The result follows the title's order, and duplicates in `wanted` add nothing. For example,
    // title {128, 129, 130} with wanted {130, 128, 999} gives {128, 130}.
    std::vector<std::int32_t> ids;
    for (int id : title) {
        if (std::find(wanted.begin(), wanted.end(), id) != wanted.end()) {
            ids.push_back(id);
        }
    }
    return ids;
}

bool isAll(const std::vector<std::int32_t>& kept, const std::vector<int>& title) {
    // Only the sizes are compared, so this relies on `kept` coming from the title's ids. An empty
    // title never counts as all.
    return !title.empty() && kept.size() == title.size();
}

std::string streamName(int id, const char (&languageField)[64]) {
    const std::string name = language(languageField);
    // The result is the id alone when the language field is empty, otherwise the id, a space and
    // the language.
    return std::to_string(id) + (name.empty() ? "" : " " + name);
}

std::string audioName(const TDVDTitleInfo& info, int id) {
    for (int i = 0; i < info.AudioCount && i < 8; ++i) {
        if (info.Audio[i].StreamId == id) {
            return streamName(id, info.Audio[i].Language);
        }
    }
    return std::to_string(id);
}

std::string subtitleName(const TDVDTitleInfo& info, int id) {
    for (int i = 0; i < info.SubtitleCount && i < 32; ++i) {
        if (info.Subtitle[i].StreamId == id) {
            return streamName(id, info.Subtitle[i].Language);
        }
    }
    return std::to_string(id);
}

std::string setItem(std::size_t kept, std::size_t all) {
    // For example, 2 kept out of 3 gives "2 of 3 tracks".
    return std::to_string(kept) + " of " + std::to_string(all) + " tracks";
}

// The row's own set: several audio tracks that are not all of them.
bool partialAudio(const TlvFilesRecord& row) {
    const std::vector<int> all = audioIds(row.TitleInfo);
    return row.AudioTracks.size() > 1 && !isAll(row.AudioTracks, all);
}

// Subtitle tracks that are not simply all of them, or tracks beside a subtitle drawn in.
bool partialSubtitles(const TlvFilesRecord& row) {
    return !row.SubtitleTracks.empty() &&
           (!isAll(row.SubtitleTracks, subtitleIds(row.TitleInfo)) || row.SubtitleStreamId != 0);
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
    // A default span is returned when the DVD plug-in is not loaded or the title has no chapters.
    if (!DVDPlugInLoaded()) {
        return {};
    }
    const std::vector<double> lengths = DVDChapterLengths(row.TitleIndex);
    const int count = static_cast<int>(lengths.size());
    if (count == 0) {
        return {};
    }
    // A chapter of 0 or less means the first chapter for `from` and the last for `to`, and `to` is
    // never below `from`. With lengths {60, 120, 90} and chapters 2 to 0, `to` becomes 3, so
    // before = 60 s and inside = 210 s, returned in microseconds.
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
    // A negative span length falls back to the title's whole length in whole seconds.
    const std::int64_t chapters =
        span.LengthUs >= 0
            ? span.LengthUs
            : static_cast<std::int64_t>(wholeSeconds(row.TitleInfo.LengthSeconds)) * 1000000;
    const std::int64_t planned = PlannedLength(row, chapters);
    // A negative plan shows as 0, and the integer division drops the fraction of a second.
    return "   " + FormatDuration(std::max<std::int64_t>(planned, 0) / 1000000);
}

TlvFilesRecord NewTitleRecord(const TDVDTitleInfo& info, int titleIndex, bool keepAll) {
    TlvFilesRecord row;
    row.TitleInfo = info;
    row.TitleIndex = titleIndex;
    row.DurationSeconds = wholeSeconds(info.LengthSeconds);
    // A new row covers the whole title and uses its first audio stream.
    row.ChapterFrom = 1;
    row.ChapterTo = info.ChapterCount;
    if (info.AudioCount > 0) {
        row.AudioStreamId = info.Audio[0].StreamId;
        row.AudioIndex = 0;
    }
    // "Default": subtitles drawn into the picture cannot be taken out again, so only a stream
    // the user picks is drawn.
    row.SubtitleStreamId = 0;
    // The subtitle count is the position of the "Default" item in SubtitleItems, which comes right
    // after the streams.
    row.SubtitleIndex = std::max(info.SubtitleCount, 0);
    if (keepAll) {
        // Item `count` is "all" only when the title has two or more audio streams; with one stream
        // the call changes nothing. Item `count + 1` picks all subtitles, and it does nothing when
        // the title has none.
        ChooseAudio(row, std::min(info.AudioCount, 8));
        ChooseSubtitle(row, std::clamp(info.SubtitleCount, 0, 32) + 1);
    }
    return row;
}

std::vector<std::string> AudioItems(const TDVDTitleInfo& info) {
    std::vector<std::string> items;
    for (int i = 0; i < info.AudioCount && i < 8; ++i) {
        items.push_back(std::to_string(info.Audio[i].StreamId) + "  " +
                        language(info.Audio[i].Language));
    }
    // The "all" entry sits at the index equal to the track count, which ChooseAudio reads as all
    // tracks.
    if (items.size() > 1) {
        items.push_back(kAllAudioTracksItem);
    }
    return items;
}

std::vector<std::string> SubtitleItems(const TDVDTitleInfo& info) {
    std::vector<std::string> items;
    for (int i = 0; i < info.SubtitleCount && i < 32; ++i) {
        items.push_back(std::to_string(info.Subtitle[i].StreamId) + "  " +
                        language(info.Subtitle[i].Language));
    }
    // "Default" is at index `count`, and "all" at `count + 1` when the title has at least one
    // stream.
    items.push_back("Default");
    if (items.size() > 1) {
        items.push_back(kAllSubtitlesItem);
    }
    return items;
}

std::vector<std::string> AudioItems(const TlvFilesRecord& row) {
    std::vector<std::string> items = AudioItems(row.TitleInfo);
    if (partialAudio(row)) {
        // The set item goes after "all", at `count + 1`, and is shown only while the row holds a
        // partial set.
        items.push_back(setItem(row.AudioTracks.size(), audioIds(row.TitleInfo).size()));
    }
    return items;
}

std::vector<std::string> SubtitleItems(const TlvFilesRecord& row) {
    std::vector<std::string> items = SubtitleItems(row.TitleInfo);
    if (partialSubtitles(row)) {
        items.push_back(setItem(row.SubtitleTracks.size(), subtitleIds(row.TitleInfo).size()));
    }
    return items;
}

int ShownAudioItem(const TlvFilesRecord& row) {
    const int count = std::clamp(row.TitleInfo.AudioCount, 0, 8);
    if (row.AudioTracks.size() > 1) {
        // With several tracks, the shown item is "all" at `count`, or the set item at `count + 1`.
        // For example, 3 streams with 2 kept shows item 4.
        return partialAudio(row) ? count + 1 : count;
    }
    return row.AudioIndex >= 0 && row.AudioIndex < row.TitleInfo.AudioCount ? row.AudioIndex : 0;
}

int ShownSubtitleItem(const TlvFilesRecord& row) {
    const int count = std::clamp(row.TitleInfo.SubtitleCount, 0, 32);
    if (!row.SubtitleTracks.empty()) {
        // For subtitles, the shown item is "all" at `count + 1` or the set item at `count + 2`. A
        // single choice may point up to `count`, the "Default" item.
        return partialSubtitles(row) ? count + 2 : count + 1;
    }
    return row.SubtitleIndex >= 0 && row.SubtitleIndex <= count ? row.SubtitleIndex : 0;
}

void ChooseAudio(TlvFilesRecord& row, int item) {
    const int count = std::min(row.TitleInfo.AudioCount, 8);
    // "all" copies every id and makes the first one the single stream. Any other item out of
    // range, the set item included, leaves the row as it was.
    if (item == count && count > 1) {
        const std::vector<int> all = audioIds(row.TitleInfo);
        row.AudioTracks.assign(all.begin(), all.end());
        row.AudioStreamId = all.front();
        row.AudioIndex = item;
        return;
    }
    if (item < 0 || item >= count) {
        return;
    }
    row.AudioStreamId = row.TitleInfo.Audio[item].StreamId;
    row.AudioIndex = item;
    row.AudioTracks.clear();
}

void ChooseSubtitle(TlvFilesRecord& row, int item) {
    const int count = std::min(row.TitleInfo.SubtitleCount, 32);
    // A title with no subtitle streams leaves the row unchanged.
    if (count <= 0 || item < 0 || item > count + 1) {
        return;
    }
    if (item == count + 1) {
        const std::vector<int> all = subtitleIds(row.TitleInfo);
        row.SubtitleTracks.assign(all.begin(), all.end());
        row.SubtitleStreamId = 0;
    } else {
        // Item `count` ("Default") gives stream 0, so nothing is drawn in.
        row.SubtitleStreamId = item < count ? row.TitleInfo.Subtitle[item].StreamId : 0;
        row.SubtitleTracks.clear();
    }
    row.SubtitleIndex = item;
}

void ChooseTracks(TlvFilesRecord& row, const std::vector<int>& audio,
                  const std::vector<int>& subtitles, int burnt) {
    const std::vector<int> audioAll = audioIds(row.TitleInfo);
    const std::vector<int> subtitleAll = subtitleIds(row.TitleInfo);
    // Ids the title lacks are dropped. If none remain, the title's first audio stream is kept
    // instead.
    row.AudioTracks = inTitleOrder(audioAll, audio);
    if (row.AudioTracks.empty() && !audioAll.empty()) {
        row.AudioTracks = {audioAll.front()};
    }
    if (!row.AudioTracks.empty()) {
        row.AudioStreamId = row.AudioTracks.front();
        const auto at = std::find(audioAll.begin(), audioAll.end(), row.AudioStreamId);
        row.AudioIndex = static_cast<std::int32_t>(at - audioAll.begin());
    }
    if (row.AudioTracks.size() == 1) {
        // A single track is held only as AudioStreamId.
        row.AudioTracks.clear(); // one track is the single stream
    }
    // A burnt stream counts only if the title has it. It is then removed from the soft list, so it
    // is never both drawn in and kept as a track.
    const bool burns = std::find(subtitleAll.begin(), subtitleAll.end(), burnt) != subtitleAll.end();
    row.SubtitleStreamId = burns ? burnt : 0;
    std::vector<int> soft;
    for (int id : subtitles) {
        if (!burns || id != burnt) {
            soft.push_back(id);
        }
    }
    row.SubtitleTracks = inTitleOrder(subtitleAll, soft);
    // The index is recomputed only without subtitle tracks. It points at the burnt stream, or,
    // when none is drawn, find gives the end, which is `count`, the "Default" item.
    if (row.SubtitleTracks.empty()) {
        const auto at = std::find(subtitleAll.begin(), subtitleAll.end(), row.SubtitleStreamId);
        row.SubtitleIndex = static_cast<std::int32_t>(at - subtitleAll.begin());
    }
}

std::vector<int> KeptAudio(const TlvFilesRecord& row) {
    // The preference order is the explicit set, then the single stream, then the title's first
    // audio stream, else nothing.
    if (!row.AudioTracks.empty()) {
        return {row.AudioTracks.begin(), row.AudioTracks.end()};
    }
    if (row.AudioStreamId != 0) {
        return {row.AudioStreamId};
    }
    const std::vector<int> all = audioIds(row.TitleInfo);
    return all.empty() ? std::vector<int>() : std::vector<int>{all.front()};
}

std::string TrackSummary(const TlvFilesRecord& row) {
    // The result has a form such as "Audio 128 en, 129 fr; subtitles 32 en as tracks; subtitle 33
    // fr drawn in".
    std::string text = "Audio";
    const std::vector<int> audio = KeptAudio(row);
    for (std::size_t i = 0; i < audio.size(); ++i) {
        text += (i == 0 ? " " : ", ") + audioName(row.TitleInfo, audio[i]);
    }
    if (audio.empty()) {
        text += " none";
    }
    if (!row.SubtitleTracks.empty()) {
        text += "; subtitles";
        for (std::size_t i = 0; i < row.SubtitleTracks.size(); ++i) {
            text += (i == 0 ? " " : ", ") + subtitleName(row.TitleInfo, row.SubtitleTracks[i]);
        }
        text += " as tracks";
    }
    if (row.SubtitleStreamId != 0) {
        text += "; subtitle " + subtitleName(row.TitleInfo, row.SubtitleStreamId) + " drawn in";
    }
    return text;
}

TlvFilesRecord FitTracks(const TlvFilesRecord& row, int audioTracks, bool subtitleTracks,
                         std::string& dropped) {
    TlvFilesRecord fitted = row;
    std::vector<std::string> parts;
    const std::vector<int> audio = KeptAudio(row);
    // A limit below 1 counts as 1. The first N kept tracks are kept, then ChooseTracks puts them
    // back in the title's order.
    if (static_cast<int>(audio.size()) > std::max(audioTracks, 1)) {
        parts.push_back(std::to_string(std::max(audioTracks, 1)) + " of " +
                        std::to_string(audio.size()) + " audio tracks");
        std::vector<int> kept(audio.begin(), audio.begin() + std::max(audioTracks, 1));
        // The current subtitle tracks and burnt stream are passed back in unchanged, so only the
        // audio side changes.
        ChooseTracks(fitted, kept,
                     std::vector<int>(row.SubtitleTracks.begin(), row.SubtitleTracks.end()),
                     row.SubtitleStreamId);
    }
    if (!subtitleTracks && !fitted.SubtitleTracks.empty()) {
        parts.push_back("none of " + std::to_string(fitted.SubtitleTracks.size()) +
                        " subtitle tracks");
        fitted.SubtitleTracks.clear();
        const std::vector<int> all = subtitleIds(row.TitleInfo);
        const auto at = std::find(all.begin(), all.end(), fitted.SubtitleStreamId);
        // The index is recomputed as ChooseTracks does: the burnt stream's position, or `count`
        // for "Default".
        fitted.SubtitleIndex = static_cast<std::int32_t>(at - all.begin());
    }
    // The removed parts are joined with " and ", and the text stays empty when nothing was
    // dropped.
    dropped.clear();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        dropped += (i == 0 ? "" : " and ") + parts[i];
    }
    return fitted;
}

std::string MissingTracks(const TlvFilesRecord& row, const std::vector<int>& audio,
                          const std::vector<int>& subtitles, int burnt) {
    const std::vector<int> audioAll = audioIds(row.TitleInfo);
    const std::vector<int> subtitleAll = subtitleIds(row.TitleInfo);
    const auto lacks = [](const std::vector<int>& all, int id) {
        return std::find(all.begin(), all.end(), id) == all.end();
    };
    const std::string title = "title " + std::to_string(row.TitleIndex + 1);
    // Only the first missing id is described, audio before subtitles. A burnt value of 0 means no
    // stream is drawn in. An empty string means every id is present.
    for (int id : audio) {
        if (lacks(audioAll, id)) {
            return title + " has no audio stream " + std::to_string(id);
        }
    }
    for (int id : subtitles) {
        if (lacks(subtitleAll, id)) {
            return title + " has no subtitle stream " + std::to_string(id);
        }
    }
    if (burnt != 0 && lacks(subtitleAll, burnt)) {
        return title + " has no subtitle stream " + std::to_string(burnt);
    }
    return {};
}

int MainFeature(const std::vector<TDVDTitleInfo>& titles) {
    // An empty list gives -1. Lengths within 0.04 s count as equal, and then more chapters wins;
    // full ties keep the earlier title. For example, 5400.00 s with 20 chapters loses to 5400.03 s
    // with 24.
    int best = -1;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const TDVDTitleInfo& title = titles[i];
        if (best < 0) {
            best = static_cast<int>(i);
            continue;
        }
        const TDVDTitleInfo& leader = titles[static_cast<std::size_t>(best)];
        // The tables count whole frames: lengths within one frame are equal.
        const double difference = title.LengthSeconds - leader.LengthSeconds;
        if (difference > 0.04 ||
            (difference > -0.04 && title.ChapterCount > leader.ChapterCount)) {
            best = static_cast<int>(i);
        }
    }
    return best;
}

std::string AudioFormatName(int streamId) {
    if (streamId >= 0x80 && streamId <= 0x87) {
        return "AC-3";
    }
    if (streamId >= 0x88 && streamId <= 0x8F) {
        return "DTS";
    }
    if (streamId >= 0xA0 && streamId <= 0xA7) {
        return "LPCM";
    }
    // Any id outside the three ranges above is named "MPEG audio".
    return "MPEG audio";
}

void StepChapters(TlvFilesRecord& row, TChapterStep step) {
    const int count = row.TitleInfo.ChapterCount;
    std::int32_t& from = row.ChapterFrom;
    std::int32_t& to = row.ChapterTo;
    switch (step) {
    case TChapterStep::FromUp:
    case TChapterStep::FromDown:
        // A chapter of 0 or less is unset, and the step is ignored.
        if (from <= 0) {
            return;
        }
        if (step == TChapterStep::FromUp && from < count) {
            ++from;
        } else if (step == TChapterStep::FromDown && from > 1 && from <= count) {
            --from;
        }
        // The other end is dragged along so that `from` never exceeds `to`. For example, from 3
        // and to 3 with FromUp and 10 chapters gives 4 and 4.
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
