// The DVD commands of kestrel-cli: list a disc's titles, rip one.
#include "DVDCommand.h"

#include "CliSession.h"
#include "app/OpticalDrives.h"
#include "app/Platform.h"
#include "common/SourceRecord.h"
#include "common/TextUtil.h"
#include "common/TimeText.h"
#include "dvd/DVDPlugIn.h"
#include "session/FileBatch.h"
#include "session/OutputNaming.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace kestrel::cli {
namespace {

bool loadPlugIn() {
    if (!LoadDVDPlugIn(LibraryFolder(), "kestrel")) {
        PrintError(DVDLastError());
        return false;
    }
    return true;
}

// The plug-in's last message about the root, naming the root.
std::string aboutRoot(const std::string& root, const std::string& fallback) {
    const std::string why = DVDLastMessage();
    if (why.empty()) {
        return root + ": " + fallback;
    }
    return why.find(root) == std::string::npos ? root + ": " + why : why;
}

// The disc's titles, or -1 with why in `why`.
int titleCount(const std::string& root, std::string& why) {
    const int count = DVDEnumTitle(root);
    if (count < 1) {
        why = aboutRoot(root, "no DVD there");
        return -1;
    }
    return count;
}

std::string streamList(const TDVDTitleInfo& info, bool audio) {
    std::string text;
    const int count = audio ? info.AudioCount : info.SubtitleCount;
    for (int i = 0; i < count; ++i) {
        const int id = audio ? info.Audio[i].StreamId : info.Subtitle[i].StreamId;
        const char* language = audio ? info.Audio[i].Language : info.Subtitle[i].Language;
        text += (i > 0 ? ", " : "") + std::to_string(id) + " " +
                std::string(language, strnlen(language, 64));
    }
    return text.empty() ? "-" : text;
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
    const std::string& root = arguments.Files.front();
    std::string why;
    const int count = titleCount(root, why);
    if (count < 0) {
        PrintError(why);
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        TDVDTitleInfo info;
        if (!DVDGetTitle(i, info)) {
            PrintError(aboutRoot(root, "title " + std::to_string(i + 1) + " cannot be read"));
            return 1;
        }
        const std::string aspect = info.AspectX > 0 && info.AspectY > 0
                                       ? StrFormat("%d:%d", info.AspectX, info.AspectY)
                                       : std::string("?");
        std::printf("%d\t%s\t%dx%d\t%s\t%s\taudio: %s\tsubtitles: %s\tchapters: %d\n", i + 1,
                    FormatDuration(std::llround(info.LengthSeconds)).c_str(), info.Width,
                    info.Height, aspect.c_str(), DVDStreamTypeName(info.VideoStreamType).c_str(),
                    streamList(info, true).c_str(), streamList(info, false).c_str(),
                    info.ChapterCount);
    }
    return 0;
}

int RunDVDRip(const TArguments& arguments) {
    TCliSession session;
    if (const auto status = session.Prepare(arguments)) {
        return *status;
    }
    const std::string& root = arguments.Files.front();
    if (!LoadDVDPlugIn(LibraryFolder(), "kestrel")) {
        session.ReportFailure(root, DVDLastError());
        return 1;
    }
    std::string why;
    const int count = titleCount(root, why);
    if (count < 0) {
        session.ReportFailure(root, why);
        return 1;
    }
    const int title = arguments.Title.value_or(1);
    TDVDTitleInfo info;
    if (title < 1 || title > count) {
        session.ReportFailure(root, root + ": there is no title " + std::to_string(title) +
                                        " (the disc has " + std::to_string(count) + ")");
        return 1;
    }
    if (!DVDGetTitle(title - 1, info)) {
        session.ReportFailure(
            root, aboutRoot(root, "title " + std::to_string(title) + " cannot be read"));
        return 1;
    }
    int audio = arguments.AudioId.value_or(info.AudioCount > 0 ? info.Audio[0].StreamId : 0);
    bool known = info.AudioCount == 0 && audio == 0;
    for (int i = 0; i < info.AudioCount; ++i) {
        known = known || info.Audio[i].StreamId == audio;
    }
    if (!known) {
        session.ReportFailure(root, "title " + std::to_string(title) + " has no audio stream " +
                                        std::to_string(audio));
        return 1;
    }
    const int subtitle = arguments.SubtitleId.value_or(0);
    bool subtitleKnown = subtitle == 0;
    for (int i = 0; i < info.SubtitleCount; ++i) {
        subtitleKnown = subtitleKnown || info.Subtitle[i].StreamId == subtitle;
    }
    if (!subtitleKnown) {
        session.ReportFailure(root, "title " + std::to_string(title) + " has no subtitle stream " +
                                        std::to_string(subtitle));
        return 1;
    }
    const int from = arguments.ChapterFrom.value_or(0);
    const int to = arguments.ChapterTo.value_or(0);
    if (from > info.ChapterCount || to > info.ChapterCount) {
        session.ReportFailure(root, "title " + std::to_string(title) + " has " +
                                        std::to_string(info.ChapterCount) + " chapters");
        return 1;
    }
    const std::string caption =
        arguments.NameTemplate.empty()
            ? "DVD Title " + std::to_string(title)
            : ExpandNameTemplate(arguments.NameTemplate,
                                 {discLabel(root), title, std::max(from, 1)});
    TlvFilesRecord source = session.Source();
    source.TitleIndex = title - 1;
    source.AudioStreamId = audio;
    source.SubtitleStreamId = subtitle;
    source.ChapterFrom = from;
    source.ChapterTo = to;
    if (const auto problem = CropProblem(source, info.Width, info.Height)) {
        PrintError(caption + ": --crop: " + *problem);
        return 2;
    }
    return session.Run(session.QueueDVDTitle(caption, source, root) ? 0 : 1);
}

} // namespace kestrel::cli
