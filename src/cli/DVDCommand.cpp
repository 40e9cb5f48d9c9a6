// The DVD commands of kestrel-cli: list a disc's titles, rip one.
#include "DVDCommand.h"

#include "CliSession.h"
#include "ProgressReport.h"
#include "app/OpticalDrives.h"
#include "app/Platform.h"
#include "common/SourceRecord.h"
#include "common/TextUtil.h"
#include "common/TimeText.h"
#include "dvd/DVDPlugIn.h"
#include "session/DVDTitles.h"
#include "session/FileBatch.h"
#include "session/OutputNaming.h"
#include "profiles/Catalogue.h"
#include "profiles/TrackCapacity.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace kestrel::cli {
namespace {

// Loads the DVD plug-in from the library folder and prints the plug-in's own error when that
// fails; RunDVDRip loads it itself instead, so that its failure goes through the session's failure
// report.
bool loadPlugIn() {
    if (!LoadDVDPlugIn(LibraryFolder(), "kestrel")) {
        PrintError(DVDLastError());
        return false;
    }
    return true;
}

// The plug-in's last message about the root, naming the root.
std::string aboutRoot(const std::string& root, const std::string& fallback) {
    // A message that already names the root is kept whole; any other message, or the fallback when
    // the plug-in said nothing, gets "root: " in front, e.g. root /dev/sr0 and "read error" give
    // "/dev/sr0: read error".
    const std::string why = DVDLastMessage();
    if (why.empty()) {
        return root + ": " + fallback;
    }
    return why.find(root) == std::string::npos ? root + ": " + why : why;
}

// The disc's titles, or -1 with why in `why`.
int titleCount(const std::string& root, std::string& why) {
    // Zero titles counts as a failure just like an error result: any count below 1 returns -1, so
    // callers can rely on at least one title.
    const int count = DVDEnumTitle(root);
    if (count < 1) {
        why = aboutRoot(root, "no DVD there");
        return -1;
    }
    return count;
}

// Copies a fixed 64-byte field up to its first NUL, or all 64 bytes when there is none, so a field
// with no terminator is still read within bounds.
std::string text64(const char (&field)[64]) {
    return std::string(field, strnlen(field, sizeof field));
}

std::string code4(const char (&field)[4]) {
    return std::string(field, strnlen(field, sizeof field));
}

std::string audioList(const TDVDTitleInfo& info) {
    std::string text;
    // At most 8 audio entries are read, whatever AudioCount claims; each shows as "id language
    // format" plus "Nch" when the channel count is above zero, and an empty list prints "-".
    for (int i = 0; i < info.AudioCount && i < 8; ++i) {
        const TDVDAudioEntry& entry = info.Audio[i];
        text += (i > 0 ? ", " : "") + std::to_string(entry.StreamId) + " " +
                text64(entry.Language) + " " + AudioFormatName(entry.StreamId) +
                (entry.Channels > 0 ? " " + std::to_string(entry.Channels) + "ch" : "");
    }
    return text.empty() ? "-" : text;
}

std::string subtitleList(const TDVDTitleInfo& info) {
    std::string text;
    // At most 32 subtitle entries are read, whatever SubtitleCount claims, each as "id language";
    // an empty list prints "-".
    for (int i = 0; i < info.SubtitleCount && i < 32; ++i) {
        text += (i > 0 ? ", " : "") + std::to_string(info.Subtitle[i].StreamId) + " " +
                text64(info.Subtitle[i].Language);
    }
    return text.empty() ? "-" : text;
}

// Display aspect as "X:Y", or "?" when either side is zero or less.
std::string aspectText(const TDVDTitleInfo& info) {
    return info.AspectX > 0 && info.AspectY > 0 ? StrFormat("%d:%d", info.AspectX, info.AspectY)
                                                : std::string("?");
}

// The listed disc's titles, or none after telling why.
std::optional<std::vector<TDVDTitleInfo>> readTitles(const std::string& root,
                                                     const std::function<void(std::string)>& fail) {
    std::string why;
    const int count = titleCount(root, why);
    if (count < 0) {
        fail(why);
        return std::nullopt;
    }
    // One slot per title, filled in order; the first title the plug-in cannot read ends the whole
    // call, so a partial list is never returned.
    std::vector<TDVDTitleInfo> titles(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!DVDGetTitle(i, titles[static_cast<std::size_t>(i)])) {
            fail(aboutRoot(root, "title " + std::to_string(i + 1) + " cannot be read"));
            return std::nullopt;
        }
    }
    return titles;
}

std::string jsonNumber(double value) {
    // Locale-free, so a comma locale still prints a JSON number.
    char text[32];
    // Fixed notation with three decimals: 5400.5 gives "5400.500"; a value that does not fit the
    // 32-byte buffer gives "0".
    const auto [end, error] = std::to_chars(text, text + sizeof text, value,
                                            std::chars_format::fixed, 3);
    return error == std::errc() ? std::string(text, end) : "0";
}

std::string titlesJson(const std::string& root, const std::vector<TDVDTitleInfo>& titles,
                       int main) {
    // Title and chapter numbers are 1-based in the JSON while main is a 0-based index; a negative
    // main prints null and marks no title as the main feature.
    std::string json = "{\"version\":1,\"root\":" + JsonString(root) +
                       ",\"main_feature\":" + (main >= 0 ? std::to_string(main + 1) : "null") +
                       ",\"titles\":[";
    for (std::size_t t = 0; t < titles.size(); ++t) {
        const TDVDTitleInfo& info = titles[t];
        json += std::string(t > 0 ? "," : "") + "{\"number\":" + std::to_string(t + 1) +
                ",\"length\":" + jsonNumber(info.LengthSeconds) +
                ",\"width\":" + std::to_string(info.Width) +
                ",\"height\":" + std::to_string(info.Height) +
                ",\"display_aspect\":" + JsonString(aspectText(info)) +
                ",\"video\":" + JsonString(DVDStreamTypeName(info.VideoStreamType)) +
                ",\"main_feature\":" + (static_cast<int>(t) == main ? "true" : "false") +
                ",\"chapters\":[";
        const std::vector<double> lengths = DVDChapterLengths(static_cast<int>(t));
        // Chapter starts are the running sum of the lengths before them: lengths 300 and 420 give
        // starts 0 and 300.
        double start = 0;
        for (std::size_t c = 0; c < lengths.size(); ++c) {
            json += std::string(c > 0 ? "," : "") + "{\"number\":" + std::to_string(c + 1) +
                    ",\"start\":" + jsonNumber(start) + ",\"length\":" + jsonNumber(lengths[c]) +
                    "}";
            start += lengths[c];
        }
        json += "],\"audio\":[";
        // The same 8-audio and 32-subtitle caps as the text listing, so both outputs show the same
        // streams.
        for (int i = 0; i < info.AudioCount && i < 8; ++i) {
            const TDVDAudioEntry& entry = info.Audio[i];
            json += std::string(i > 0 ? "," : "") + "{\"id\":" + std::to_string(entry.StreamId) +
                    ",\"language\":" + JsonString(code4(entry.LanguageCode)) +
                    ",\"language_name\":" + JsonString(text64(entry.Language)) +
                    ",\"format\":" + JsonString(AudioFormatName(entry.StreamId)) +
                    ",\"channels\":" + std::to_string(entry.Channels) + "}";
        }
        json += "],\"subtitles\":[";
        for (int i = 0; i < info.SubtitleCount && i < 32; ++i) {
            const TDVDSubtitleEntry& entry = info.Subtitle[i];
            json += std::string(i > 0 ? "," : "") + "{\"id\":" + std::to_string(entry.StreamId) +
                    ",\"language\":" + JsonString(code4(entry.LanguageCode)) +
                    ",\"language_name\":" + JsonString(text64(entry.Language)) +
                    ",\"format\":\"DVD subpicture\"}";
        }
        json += "]}";
    }
    return json + "]}";
}

// Every stream id of one kind in the title, capped at 8 audio or 32 subtitle entries like the
// listings.
std::vector<int> allIds(const TDVDTitleInfo& info, bool audio) {
    std::vector<int> ids;
    const int count = audio ? std::min(info.AudioCount, 8) : std::min(info.SubtitleCount, 32);
    for (int i = 0; i < count; ++i) {
        ids.push_back(audio ? info.Audio[i].StreamId : info.Subtitle[i].StreamId);
    }
    return ids;
}

std::vector<int> idsOf(const std::optional<TTrackList>& list, const TDVDTitleInfo& info,
                       bool audio) {
    // No option yields an empty list; "all" expands to every id of the title; any other list is
    // returned as typed, and RunDVDRip checks it afterwards through MissingTracks.
    if (!list) {
        return {};
    }
    return list->All ? allIds(info, audio) : list->Ids;
}

// The name {label} stands for: the disc's volume label, else the root folder's name.
std::string discLabel(const std::string& root) {
    const std::string label(TrimBlanks(ReadVolumeLabel(root)));
    if (!label.empty()) {
        return label;
    }
    // A folder has no volume label: its name stands in (the folder above VIDEO_TS).
    std::filesystem::path path = std::filesystem::path(root).lexically_normal();
    if (!path.has_filename()) {
        path = path.parent_path();
    }
    if (ToLowerAscii(path.filename().string()) == "video_ts") {
        path = path.parent_path();
    }
    const std::string name = path.filename().string();
    return name.empty() || name == "." || name == ".." ? "DVD" : name;
}

} // namespace

int RunDVDTitles(const TArguments& arguments) {
    if (!loadPlugIn()) {
        return 1;
    }
    // The first file is taken as the disc root, so the arguments must hold at least one.
    const std::string& root = arguments.Files.front();
    const auto titles = readTitles(root, [](const std::string& why) { PrintError(why); });
    if (!titles) {
        return 1;
    }
    // A 0-based index, compared below with each title's position.
    const int main = MainFeature(*titles);
    if (arguments.Json) {
        std::printf("%s\n", titlesJson(root, *titles, main).c_str());
        return 0;
    }
    for (std::size_t i = 0; i < titles->size(); ++i) {
        const TDVDTitleInfo& info = (*titles)[i];
        // One tab-separated line per title, with the length rounded to whole seconds and "main
        // feature" appended to that one title.
        std::printf("%zu\t%s\t%dx%d\t%s\t%s\taudio: %s\tsubtitles: %s\tchapters: %d%s\n", i + 1,
                    FormatDuration(std::llround(info.LengthSeconds)).c_str(), info.Width,
                    info.Height, aspectText(info).c_str(),
                    DVDStreamTypeName(info.VideoStreamType).c_str(), audioList(info).c_str(),
                    subtitleList(info).c_str(), info.ChapterCount,
                    static_cast<int>(i) == main ? "\tmain feature" : "");
    }
    return 0;
}

int RunDVDRip(const TArguments& arguments) {
    TCliSession session;
    // A status from Prepare means stop now with that status; none means the session is ready to
    // queue.
    if (const auto status = session.Prepare(arguments)) {
        return *status;
    }
    const std::string& root = arguments.Files.front();
    if (!LoadDVDPlugIn(LibraryFolder(), "kestrel")) {
        session.ReportFailure(root, DVDLastError());
        return 1;
    }
    const auto titles =
        readTitles(root, [&](const std::string& why) { session.ReportFailure(root, why); });
    if (!titles) {
        return 1;
    }
    const int count = static_cast<int>(titles->size());
    // Without a title option the main feature is ripped; a negative main feature index would give
    // title 0, which the range check below rejects.
    const int title = arguments.Title.value_or(MainFeature(*titles) + 1);
    if (title < 1 || title > count) {
        session.ReportFailure(root, root + ": there is no title " + std::to_string(title) +
                                        " (the disc has " + std::to_string(count) + ")");
        return 1;
    }
    if (!arguments.Title && !arguments.Quiet) {
        PrintError("title " + std::to_string(title) + " is the main feature; it is ripped");
    }
    const TDVDTitleInfo& info = (*titles)[static_cast<std::size_t>(title - 1)];
    // Zero stands for an open end on either side; a chapter past the title's count fails, e.g. 20
    // on a title of 12 chapters.
    const int from = arguments.ChapterFrom.value_or(0);
    const int to = arguments.ChapterTo.value_or(0);
    if (from > info.ChapterCount || to > info.ChapterCount) {
        session.ReportFailure(root, "title " + std::to_string(title) + " has " +
                                        std::to_string(info.ChapterCount) + " chapters");
        return 1;
    }
    // The caption names the single output and is the base of per-chapter names; in a template its
    // chapter value is the first chapter, at least 1.
    const std::string caption =
        arguments.NameTemplate.empty()
            ? "DVD Title " + std::to_string(title)
            : ExpandNameTemplate(arguments.NameTemplate,
                                 {discLabel(root), title, std::max(from, 1)});
    // Starts from the session's source record and overlays the title fields from NewTitleRecord,
    // which also gives the default audio stream and subtitle kept when no track is chosen.
    TlvFilesRecord source = session.Source();
    const TlvFilesRecord titleRow = NewTitleRecord(info, title - 1);
    source.TitleInfo = titleRow.TitleInfo;
    source.TitleIndex = title - 1;
    source.AudioStreamId = titleRow.AudioStreamId;
    source.SubtitleIndex = titleRow.SubtitleIndex;
    source.ChapterFrom = from;
    source.ChapterTo = to;
    source.SplitChapters = arguments.SplitChapters;

    const TTrackCapacity capacity = TrackCapacity(session.Store(), session.Code());
    // The profile's default for what the command line leaves open.
    const bool keepAll = KeepsAllTracksByDefault(session.Code());
    // An explicit -a list always wins; when the profile keeps all tracks and -a is absent, every
    // audio id is taken; otherwise the list comes from the option and is empty when it was not
    // given.
    std::vector<int> audio = arguments.Audio || !keepAll ? idsOf(arguments.Audio, info, true)
                                                         : allIds(info, true);
    // Subtitles follow the same rule, except that a container without subtitle tracks never takes
    // all of them by default, which would otherwise trip the one-subtitle rule below.
    std::vector<int> subtitles = arguments.Subtitles || !keepAll || !capacity.SubtitleTracks
                                     ? idsOf(arguments.Subtitles, info, false)
                                     : allIds(info, false);
    int burnt = arguments.BurnId.value_or(0);
    // Ids the title lacks end the command with status 1 through the session's failure report.
    if (const std::string missing = MissingTracks(source, audio, subtitles, burnt);
        !missing.empty()) {
        session.ReportFailure(root, missing);
        return 1;
    }
    const std::string container = ContainerName(session.Store().FormatWord(session.Code()));
    // Status 2 marks option combinations the output cannot hold, printed directly rather than
    // reported as a file failure; several subtitles, an explicit burn or a stream-copying profile
    // end here.
    if (!capacity.SubtitleTracks && !subtitles.empty()) {
        // One subtitle where no track can hold it goes into the picture, as it always did.
        if (subtitles.size() > 1 || burnt != 0 || CopiesStreams(session.Code())) {
            PrintError(container + " holds no subtitle tracks; choose a Matroska or MP4 profile, "
                                   "or one subtitle with --burn");
            return 2;
        }
        // The single subtitle becomes the burnt one and the track list is emptied, so ChooseTracks
        // below is given no subtitle track.
        burnt = subtitles.front();
        subtitles.clear();
        if (!arguments.Quiet) {
            PrintError(container + " holds no subtitle tracks; subtitle " +
                       std::to_string(burnt) + " is drawn into the picture");
        }
    }
    // E.g. a capacity of 1 with two audio ids prints "holds 1 audio track; -a names 2".
    if (static_cast<int>(audio.size()) > capacity.AudioTracks) {
        PrintError(container + " holds " + std::to_string(capacity.AudioTracks) +
                   " audio track" + (capacity.AudioTracks == 1 ? "" : "s") + "; -a names " +
                   std::to_string(audio.size()));
        return 2;
    }
    // When only subtitles or a burn were chosen, the title's default audio stream from
    // NewTitleRecord is passed so that it stays selected.
    if (!audio.empty() || !subtitles.empty() || burnt != 0) {
        ChooseTracks(source, audio.empty() ? std::vector<int>{source.AudioStreamId} : audio,
                     subtitles, burnt);
    }
    // The crop is checked against the title's frame size after the tracks are settled and before
    // anything is queued.
    if (const auto problem = CropProblem(source, info.Width, info.Height)) {
        PrintError(caption + ": --crop: " + *problem);
        return 2;
    }
    if (!source.SplitChapters) {
        // The queue result is passed to Run as 0 or 1.
        return session.Run(session.QueueDVDTitle(caption, source, root) ? 0 : 1);
    }
    // One output per chapter, each named and skipped or replaced on its own.
    const int last = to > 0 ? to : std::max(info.ChapterCount, 1);
    bool queued = true;
    for (int chapter = std::max(from, 1); chapter <= last; ++chapter) {
        // Each part is a copy covering one chapter with splitting turned off, so it is queued as a
        // plain title rip.
        TlvFilesRecord part = source;
        part.SplitChapters = false;
        part.ChapterFrom = chapter;
        part.ChapterTo = chapter;
        // A template holding {chapter} names each part itself; otherwise ChapterOutputName derives
        // the name from the caption.
        const bool named = arguments.NameTemplate.find("{chapter}") != std::string::npos;
        const std::string name =
            named ? ExpandNameTemplate(arguments.NameTemplate, {discLabel(root), title, chapter})
                  : ChapterOutputName(caption, chapter);
        // The queue call comes first in the expression, so every chapter is still queued after one
        // fails, while the failure is kept for the final status.
        queued = session.QueueDVDTitle(name, part, root) && queued;
    }
    return session.Run(queued ? 0 : 1);
}

} // namespace kestrel::cli
