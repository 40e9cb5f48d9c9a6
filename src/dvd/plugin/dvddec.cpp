// The DVD plug-in: enumerates and describes titles with libdvdread and delivers the chosen
// title, with only the chosen audio and subpicture streams, as one MPEG program stream.
#include "dvd/DVDTypes.h"
#include "dvd/plugin/DiscFiles.h"
#include "dvd/plugin/DiscPlan.h"
#include "dvd/plugin/DiscReader.h"
#include "dvd/plugin/SubpictureCarry.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using kestrel::dvd::TDiscFiles;
using kestrel::dvd::TDiscPlan;
using kestrel::dvd::TDiscReader;

constexpr int kSector = DVD_VIDEO_LB_LEN; // 2048
constexpr int kCachedSectors = 32;        // read at once: the demuxer's buffer is 64 KiB
// How far before a chapter range the subtitle shown at its start is looked for: about half a
// minute of video at the highest rate a DVD allows.
constexpr std::int64_t kCarryScanSectors = 16384;
// How far after a chapter range its last audio is looked for: audio is muxed up to about a
// second behind the pictures of its time.
constexpr std::int64_t kTailScanSectors = 4096;

std::atomic<TDVDLogCallback> g_log{nullptr};
// Each thread's own: a caller asks for the message right after its call failed.
thread_local std::string t_lastMessage;

// Lines logged while this thread holds a plug-in lock wait for its release, because the
// program's logger may hand them to its main thread, which may be waiting for that lock.
thread_local int t_locksHeld = 0;
thread_local std::vector<std::pair<int, std::string>> t_pendingLines;

void deliverLine(int level, const std::string& line) {
    if (TDVDLogCallback log = g_log.load()) {
        log(level, line.c_str());
    }
}

void logLine(int level, const std::string& line) {
    if (t_locksHeld > 0) {
        t_pendingLines.emplace_back(level, line);
    } else {
        deliverLine(level, line);
    }
}

// A plug-in lock: nothing leaves the plug-in while it is held.
class TPlugInLock {
public:
    explicit TPlugInLock(std::mutex& mutex) : m_mutex(mutex) {
        m_mutex.lock();
        ++t_locksHeld;
    }
    TPlugInLock(const TPlugInLock&) = delete;
    TPlugInLock& operator=(const TPlugInLock&) = delete;
    ~TPlugInLock() {
        m_mutex.unlock();
        if (--t_locksHeld == 0 && !t_pendingLines.empty()) {
            std::vector<std::pair<int, std::string>> lines;
            lines.swap(t_pendingLines);
            for (const auto& [level, line] : lines) {
                deliverLine(level, line);
            }
        }
    }

private:
    std::mutex& m_mutex;
};

void libraryLog(void*, dvd_logger_level_t level, const char* format, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    // The library's banner about a missing decryption library comes here too.
    logLine(static_cast<int>(level), text);
}

const dvd_logger_cb kLogger{libraryLog};

// One opened disc, kept open while the title list or any stream uses it. The library's reader
// is not safe for two threads at once (an image is one file position), so every call that
// reads through it holds `io`.
struct TDisc {
    std::string root;
    std::unique_ptr<TDiscReader> reader;
    dvd_reader_t* dvd = nullptr;   // the reader's, for the tables
    dvd_reader_t* video = nullptr; // the reader's, for the title sets' video
    ifo_handle_t* vmg = nullptr;
    // Title sets whose information cannot be read, and why: the library never opens them.
    std::vector<std::pair<int, std::string>> unreadable;
    std::mutex io;

    ~TDisc() {
        if (vmg != nullptr) {
            ifoClose(vmg);
        }
    }

    const std::string* unreadableWhy(int titleSet) const {
        for (const auto& [set, why] : unreadable) {
            if (set == titleSet) {
                return &why;
            }
        }
        return nullptr;
    }
};

using TDiscPtr = std::shared_ptr<TDisc>;

struct TState {
    std::mutex mutex; // guards the members below
    TDiscPtr listed;  // the disc of the last enumeration, which DVDGetTitle describes
    std::vector<std::weak_ptr<TDisc>> open; // every disc still in use, to share its reader
    TDVDParam param{};
    int chapterFrom = 0;
    int chapterTo = 0;
};

TState& state() {
    static TState instance;
    return instance;
}

// Reads every table of the disc the way the title list will: the manager's and each readable
// title set's. Returns normally only when the library got through all of them.
void readAllTables(dvd_reader_t* dvd, const TDiscPlan& plan) {
    ifo_handle_t* vmg = ifoOpen(dvd, 0);
    if (vmg == nullptr) {
        return;
    }
    if (vmg->tt_srpt != nullptr) {
        std::vector<int> sets;
        for (int i = 0; i < vmg->tt_srpt->nr_of_srpts; ++i) {
            const int set = vmg->tt_srpt->title[i].title_set_nr;
            const bool unreadable =
                std::any_of(plan.unreadable.begin(), plan.unreadable.end(),
                            [set](const auto& entry) { return entry.first == set; });
            if (!unreadable && std::find(sets.begin(), sets.end(), set) == sets.end()) {
                sets.push_back(set);
                if (ifo_handle_t* vts = ifoOpen(dvd, set)) {
                    ifoClose(vts);
                }
            }
        }
    }
    ifoClose(vmg);
}

// The library trusts the numbers in a disc's information files and, on damaged ones, may crash or
// free memory twice. The plug-in's own checks pick a sound copy of each file; what they cannot
// foresee, a child process finds out by reading every table through the same reader first, so
// that such a disc becomes a message instead of taking the program down. Only a child that ran
// to its end clears the disc.
bool tablesSurviveReading(dvd_reader_t* dvd, const TDiscPlan& plan) {
    const pid_t child = ::fork();
    if (child < 0) {
        return true; // no way to check apart: read it in this process
    }
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // Neither the library's lines nor the C library's report of a fault are for the user.
        g_log.store(nullptr);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDERR_FILENO);
        }
        readAllTables(dvd, plan);
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Opens the readers and the title table; why it cannot, or empty.
std::string openTables(TDisc& disc) {
    const TDiscFiles files(disc.root);
    const TDiscPlan plan = kestrel::dvd::PlanDisc(files);
    if (!plan.failure.empty()) {
        return plan.failure;
    }
    for (const std::string& note : plan.notes) {
        logLine(DVD_LOGGER_LEVEL_WARN, disc.root + ": " + note);
    }
    disc.reader = std::make_unique<TDiscReader>(files, plan.choices, &kLogger);
    disc.dvd = disc.reader->Tables();
    disc.video = disc.reader->Video();
    if (disc.video == nullptr) {
        return "no DVD could be read there";
    }
    if (disc.dvd == nullptr) {
        return "the sound copies of its information files could not be gathered in the "
               "temporary folder";
    }
    if (!tablesSurviveReading(disc.dvd, plan)) {
        return "the DVD's tables are damaged and cannot be read";
    }
    disc.unreadable = plan.unreadable;
    disc.vmg = ifoOpen(disc.dvd, 0);
    if (disc.vmg == nullptr || disc.vmg->tt_srpt == nullptr) {
        return "the DVD's table of titles cannot be read";
    }
    return {};
}

// Listing reads the root afresh: another disc may be in the drive, or another image under the
// same name. A stream shares the reader of the disc last listed under its root.
TDiscPtr openDisc(const char* root, bool listing) {
    TState& s = state();
    {
        TPlugInLock lock(s.mutex);
        std::erase_if(s.open, [](const std::weak_ptr<TDisc>& disc) { return disc.expired(); });
        if (!listing && s.listed != nullptr && s.listed->root == root) {
            return s.listed;
        }
        for (auto entry = s.open.rbegin(); entry != s.open.rend() && !listing; ++entry) {
            if (TDiscPtr disc = entry->lock(); disc->root == root) {
                s.listed = disc;
                return disc;
            }
        }
    }
    auto disc = std::make_shared<TDisc>();
    disc->root = root;
    const std::string failure = openTables(*disc);
    if (!failure.empty()) {
        t_lastMessage = std::string(root) + ": " + failure;
        disc.reset();
    }
    // A root that cannot be read leaves no title list behind, not the previous disc's.
    TPlugInLock lock(s.mutex);
    s.listed = disc;
    if (disc != nullptr) {
        s.open.push_back(disc);
    }
    return disc;
}

TDiscPtr listedDisc() {
    TPlugInLock lock(state().mutex);
    return state().listed;
}

int bcd(std::uint8_t value) {
    return (value >> 4) * 10 + (value & 0x0F);
}

double seconds(const dvd_time_t& time) {
    const double fps = ((time.frame_u & 0xC0) >> 6) == 1 ? 25.0 : 30000.0 / 1001.0;
    return bcd(time.hour) * 3600.0 + bcd(time.minute) * 60.0 + bcd(time.second) +
           bcd(time.frame_u & 0x3F) / fps;
}

std::string languageName(std::uint16_t code) {
    if (code == 0 || code == 0xFFFF) {
        return "Unknown";
    }
    const char text[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), 0};
    static const std::pair<const char*, const char*> kNames[] = {
        {"en", "English"}, {"fr", "French"},     {"de", "German"},    {"es", "Spanish"},
        {"it", "Italian"}, {"ja", "Japanese"},   {"zh", "Chinese"},   {"ko", "Korean"},
        {"nl", "Dutch"},   {"pt", "Portuguese"}, {"ru", "Russian"},   {"sv", "Swedish"},
        {"da", "Danish"},  {"fi", "Finnish"},    {"no", "Norwegian"}, {"pl", "Polish"},
        {"cs", "Czech"},   {"hu", "Hungarian"},  {"el", "Greek"},     {"tr", "Turkish"},
        {"he", "Hebrew"},  {"ar", "Arabic"},     {"hi", "Hindi"},     {"th", "Thai"}};
    for (const auto& [short_, name] : kNames) {
        if (std::strcmp(short_, text) == 0) {
            return name;
        }
    }
    return text;
}

// The title's set, its own number in the set, and its first program chain.
struct TTitle {
    int titleSet = 0;
    int titleInSet = 0;
    int chapters = 0;
    TDiscPtr disc;
    ifo_handle_t* vts = nullptr; // owned
    pgc_t* pgc = nullptr;
    ~TTitle() {
        if (vts != nullptr) {
            TPlugInLock lock(disc->io);
            ifoClose(vts);
        }
    }
};

bool openTitle(const TDiscPtr& disc, int index, TTitle& title) {
    if (disc == nullptr || index < 0 || index >= disc->vmg->tt_srpt->nr_of_srpts) {
        t_lastMessage = "title " + std::to_string(index + 1) + " is not on the DVD";
        return false;
    }
    const title_info_t& info = disc->vmg->tt_srpt->title[index];
    title.titleSet = info.title_set_nr;
    title.titleInSet = info.vts_ttn;
    title.chapters = info.nr_of_ptts;
    title.disc = disc;
    if (const std::string* why = disc->unreadableWhy(title.titleSet)) {
        t_lastMessage = "title " + std::to_string(index + 1) + " cannot be read: " + *why;
        return false;
    }
    {
        TPlugInLock lock(disc->io);
        title.vts = ifoOpen(disc->dvd, info.title_set_nr);
    }
    const auto unreadable = [&](const std::string& why) {
        t_lastMessage = "title " + std::to_string(index + 1) + " cannot be read: " + why;
        return false;
    };
    const std::string file =
        kestrel::dvd::InfoFileName(title.titleSet, kestrel::dvd::TInfoCopy::Ifo);
    if (title.vts == nullptr || title.vts->vts_ptt_srpt == nullptr ||
        title.vts->vts_pgcit == nullptr) {
        return unreadable("the tables of its title set (" + file + ") cannot be read");
    }
    // The manager's table and the title set's must agree before one indexes the other.
    const vts_ptt_srpt_t& parts = *title.vts->vts_ptt_srpt;
    if (title.titleInSet < 1 || title.titleInSet > parts.nr_of_srpts) {
        return unreadable("the title table names title " + std::to_string(title.titleInSet) +
                          " of " + file + ", which holds " + std::to_string(parts.nr_of_srpts));
    }
    const ttu_t& ttu = parts.title[title.titleInSet - 1];
    title.chapters = std::min<int>(title.chapters, ttu.nr_of_ptts);
    if (title.chapters < 1 || ttu.ptt[0].pgcn < 1 ||
        ttu.ptt[0].pgcn > title.vts->vts_pgcit->nr_of_pgci_srp) {
        return unreadable(file + " gives it no chapter or program chain");
    }
    title.pgc = title.vts->vts_pgcit->pgci_srp[ttu.ptt[0].pgcn - 1].pgc;
    return title.pgc != nullptr || unreadable(file + " gives it no program chain");
}

// The first and last cell of a chapter (from 1); 0, 0 when the tables do not hold it.
std::pair<int, int> chapterCells(const TTitle& title, int chapter) {
    const ptt_info_t* ptts = title.vts->vts_ptt_srpt->title[title.titleInSet - 1].ptt;
    const auto firstCellOf = [&](int number) {
        const int program = ptts[number - 1].pgn;
        return program >= 1 && program <= title.pgc->nr_of_programs
                   ? static_cast<int>(title.pgc->program_map[program - 1])
                   : 0;
    };
    const int first = firstCellOf(chapter);
    const int last =
        chapter < title.chapters ? firstCellOf(chapter + 1) - 1 : title.pgc->nr_of_cells;
    if (first < 1 || last < first || last > title.pgc->nr_of_cells) {
        return {0, 0};
    }
    return {first, last};
}

// Of an angle block only the first angle plays.
bool cellPlays(const cell_playback_t& playback) {
    return playback.block_type != BLOCK_TYPE_ANGLE_BLOCK ||
           playback.block_mode == BLOCK_MODE_FIRST_CELL;
}

void copyName(char (&field)[64], const std::string& text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
}

int audioStreamId(const audio_attr_t& attr, int number) {
    switch (attr.audio_format) {
    case 0:
        return 0x80 + number; // AC-3
    case 6:
        return 0x88 + number; // DTS
    case 4:
        return 0xA0 + number; // LPCM
    default:
        return 0xC0 + number; // MPEG audio
    }
}

std::string languageCode(std::uint16_t code) {
    if (code == 0 || code == 0xFFFF) {
        return {};
    }
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

void copyCode(char (&field)[4], const std::string& code) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, code.data(), std::min(code.size(), sizeof field - 1));
}

void describeTitle(const TTitle& title, TDVDTitleInfo& info) {
    info = TDVDTitleInfo{};
    const vtsi_mat_t* mat = title.vts->vtsi_mat;
    const video_attr_t& video = mat->vts_video_attr;
    info.LengthSeconds = seconds(title.pgc->playback_time);
    info.VideoStreamType = video.mpeg_version == 0 ? 1 : 2;
    const int lines = video.video_format == 1 ? 576 : 480;
    static constexpr int kWidths[] = {720, 704, 352, 352};
    info.Width = kWidths[video.picture_size & 3];
    info.Height = video.picture_size == 3 ? lines / 2 : lines;
    // Only 4:3 and 16:9 exist on discs; the reserved codes are read as the common 4:3.
    const bool wide = video.display_aspect_ratio == 3;
    info.AspectX = wide ? 16 : 4;
    info.AspectY = wide ? 9 : 3;
    for (int i = 0; i < mat->nr_of_vts_audio_streams && i < 8; ++i) {
        const std::uint16_t control = title.pgc->audio_control[i];
        if ((control & 0x8000) == 0) {
            continue;
        }
        const audio_attr_t& attr = mat->vts_audio_attr[i];
        TDVDAudioEntry& entry = info.Audio[info.AudioCount++];
        entry.StreamId = audioStreamId(attr, (control >> 8) & 7);
        copyName(entry.Language, languageName(attr.lang_code));
        copyCode(entry.LanguageCode, languageCode(attr.lang_code));
        entry.Channels = attr.channels + 1;
    }
    for (int i = 0; i < mat->nr_of_vts_subp_streams && i < 32; ++i) {
        const std::uint32_t control = title.pgc->subp_control[i];
        if ((control & 0x80000000u) == 0) {
            continue;
        }
        const subp_attr_t& attr = mat->vts_subp_attr[i];
        TDVDSubtitleEntry& entry = info.Subtitle[info.SubtitleCount++];
        // Each stream names its subpicture stream per shape of screen: a wide title's is the
        // wide one.
        entry.StreamId = 0x20 + static_cast<int>((control >> (wide ? 16 : 24)) & 0x1F);
        copyName(entry.Language, languageName(attr.lang_code));
        copyCode(entry.LanguageCode, languageCode(attr.lang_code));
    }
    info.ChapterCount = title.chapters;
}

// The playing time of a chapter (from 1) as the cell table gives it.
double chapterSeconds(const TTitle& title, int chapter) {
    const auto [first, last] = chapterCells(title, chapter);
    double total = 0;
    for (int cell = first; cell >= 1 && cell <= last; ++cell) {
        const cell_playback_t& playback = title.pgc->cell_playback[cell - 1];
        if (cellPlays(playback)) {
            total += seconds(playback.playback_time);
        }
    }
    return total;
}

// The title's subpicture colours as 0x00RRGGBB; false when the disc gives none.
bool titlePalette(const TTitle& title, std::uint32_t* rgb16) {
    // Authoring tools that are not told the colours leave zeros, which no real colour is.
    bool anyColour = false;
    for (int i = 0; i < 16; ++i) {
        anyColour = anyColour || title.pgc->palette[i] != 0;
    }
    if (!anyColour) {
        return false;
    }
    for (int i = 0; i < 16; ++i) {
        // Stored as 0x00YYCrCb (studio range).
        const std::uint32_t ycrcb = title.pgc->palette[i];
        const double y = ((ycrcb >> 16) & 0xFF) - 16.0;
        const double cr = ((ycrcb >> 8) & 0xFF) - 128.0;
        const double cb = (ycrcb & 0xFF) - 128.0;
        const auto clip = [](double v) {
            return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5);
        };
        const std::uint32_t r = clip(1.164 * y + 1.596 * cr);
        const std::uint32_t g = clip(1.164 * y - 0.813 * cr - 0.391 * cb);
        const std::uint32_t b = clip(1.164 * y + 2.018 * cb);
        rgb16[i] = (r << 16) | (g << 8) | b;
    }
    return true;
}

bool isAudio(int stream) {
    return stream >= 0x80 && stream <= 0xDF;
}

bool isSubpicture(int stream) {
    return stream >= 0x20 && stream <= 0x3F;
}

// One title as a program stream: its cells' sectors in play order, with every audio and
// subpicture packet that was not chosen turned into padding of the same length. A chapter range
// plays its own time only: the audio muxed into its first sectors from before its start is
// dropped, and its own audio muxed into the sectors after it is fetched from there.
class TTitleStream {
public:
    bool Open(const TDiscPtr& disc, const TDVDParam& param, int chapterFrom, int chapterTo,
              const TDVDTrackSet& tracks) {
        TTitle title;
        if (!openTitle(disc, param.TitleIndex, title)) {
            return false;
        }
        m_disc = disc;
        const vtsi_mat_t* mat = title.vts->vtsi_mat;
        m_audioMask = tracks.AudioMask;
        int audio = param.AudioStreamId;
        if (audio == 0 && mat->nr_of_vts_audio_streams > 0 &&
            (title.pgc->audio_control[0] & 0x8000) != 0) {
            audio = audioStreamId(mat->vts_audio_attr[0], (title.pgc->audio_control[0] >> 8) & 7);
        }
        if (m_audioMask == 0 && isAudio(audio)) {
            m_audioMask = 1u << (audio & 7);
        }
        m_subtitleMask = tracks.SubtitleMask;
        if (m_subtitleMask == 0 && isSubpicture(param.SubtitleStreamId)) {
            m_subtitleMask = 1u << (param.SubtitleStreamId - 0x20);
        }

        const int from = std::clamp(chapterFrom > 0 ? chapterFrom : 1, 1, title.chapters);
        const int to = std::clamp(chapterTo > 0 ? chapterTo : title.chapters, from, title.chapters);
        const int firstCell = chapterCells(title, from).first;
        const int lastCell = chapterCells(title, to).second;
        if (firstCell < 1 || lastCell < firstCell) {
            t_lastMessage = "title " + std::to_string(param.TitleIndex + 1) +
                            " cannot be read: its chapters point at cells its program chain "
                            "does not hold";
            return false;
        }
        describeTitle(title, m_info.Title);
        m_info.HasPalette = titlePalette(title, m_info.Palette) ? 1 : 0;
        m_info.FirstChapter = from;
        double start = 0;
        for (int chapter = from; chapter <= to && m_info.ChapterCount < 99; ++chapter) {
            m_info.ChapterStarts[m_info.ChapterCount++] = start;
            start += chapterSeconds(title, chapter);
        }
        m_info.ChapterStarts[m_info.ChapterCount] = start;
        m_ranges = playedRanges(title, firstCell, lastCell);
        for (const TRange& range : m_ranges) {
            m_sectors += range.last - range.first + 1;
        }
        {
            TPlugInLock lock(disc->io);
            m_file = DVDOpenFile(disc->video, title.titleSet, DVD_READ_TITLE_VOBS);
        }
        if (m_file == nullptr || m_sectors == 0) {
            t_lastMessage = "the title's video cannot be read";
            return false;
        }
        if (encrypted()) {
            t_lastMessage = "this DVD is encrypted and no decryption library (libdvdcss) is "
                            "installed, so it cannot be read";
            return false;
        }
        if (firstCell > 1) {
            m_startPts = presentationStart(m_ranges.front().first);
            if (m_subtitleMask != 0) {
                carrySubpicture(playedRanges(title, 1, firstCell - 1));
            }
        }
        if (lastCell < title.pgc->nr_of_cells && m_audioMask != 0) {
            const std::vector<TRange> after =
                playedRanges(title, lastCell + 1, title.pgc->nr_of_cells);
            if (!after.empty()) {
                m_endPts = presentationStart(after.front().first);
                if (m_endPts) {
                    findAudioTail(after);
                }
            }
        }
        return true;
    }

    ~TTitleStream() {
        if (m_file != nullptr) {
            TPlugInLock lock(m_disc->io);
            DVDCloseFile(m_file);
        }
    }

    int Read(std::uint8_t* buffer, int size) {
        int done = 0;
        const auto prefixBytes = static_cast<std::int64_t>(m_prefix.size());
        while (done < size && m_position < size64()) {
            if (m_position < prefixBytes) {
                const int take =
                    static_cast<int>(std::min<std::int64_t>(size - done, prefixBytes - m_position));
                std::memcpy(buffer + done, m_prefix.data() + m_position,
                            static_cast<std::size_t>(take));
                done += take;
                m_position += take;
                continue;
            }
            const std::int64_t inRanges = m_position - prefixBytes;
            const std::int64_t sector = inRanges / kSector;
            if ((sector < m_cachedFirst || sector >= m_cachedFirst + m_cachedCount) &&
                !load(sector)) {
                return done > 0 ? done : -1;
            }
            const std::int64_t offset = inRanges - m_cachedFirst * kSector;
            const int take = static_cast<int>(
                std::min<std::int64_t>(size - done, m_cachedCount * kSector - offset));
            std::memcpy(buffer + done, m_cache.data() + offset, static_cast<std::size_t>(take));
            done += take;
            m_position += take;
        }
        return done;
    }

    std::int64_t Seek(std::int64_t offset, int whence) {
        const std::int64_t base = whence == SEEK_CUR   ? m_position
                                  : whence == SEEK_END ? size64()
                                                       : 0;
        const std::int64_t target = base + offset;
        if (target < 0) {
            return -1;
        }
        m_position = target;
        return m_position;
    }

    const TDVDStreamInfo& Info() const { return m_info; }

    std::int64_t size64() const {
        return static_cast<std::int64_t>(m_prefix.size()) + (m_sectors + m_tailSectors) * kSector;
    }

private:
    struct TRange {
        std::uint32_t first;
        std::uint32_t last;
    };

    // The disc sectors of the cells, in play order.
    static std::vector<TRange> playedRanges(const TTitle& title, int firstCell, int lastCell) {
        std::vector<TRange> ranges;
        for (int cell = firstCell; cell <= lastCell; ++cell) {
            const cell_playback_t& playback = title.pgc->cell_playback[cell - 1];
            if (cellPlays(playback)) {
                ranges.push_back({playback.first_sector, playback.last_sector});
            }
        }
        return ranges;
    }

    // A range that starts after the title's start would lose the subtitle already on screen
    // there, whose packets lie before it: that unit is found in the sectors before the range
    // (read backwards, up to kCarryScanSectors) and delivered first, moved to the range's start.
    void carrySubpicture(const std::vector<TRange>& before) {
        const std::uint8_t* data = m_cache.data();
        if (readSectors(m_ranges.front().first, 1) != 1) {
            return;
        }
        const std::optional<std::int64_t> rangeStart = kestrel::dvd::NavigationStartPts(data);
        if (!rangeStart || kestrel::dvd::PackHeaderLength(data) != 14) {
            return;
        }
        std::uint8_t packHeader[14];
        std::memcpy(packHeader, data, sizeof packHeader);
        // Each kept stream's packets found so far, read backwards chunk by chunk.
        std::vector<std::pair<int, std::vector<kestrel::dvd::TSubpicturePacket>>> found;
        for (int n = 0; n < 32; ++n) {
            if ((m_subtitleMask >> n & 1) != 0) {
                found.emplace_back(0x20 + n, std::vector<kestrel::dvd::TSubpicturePacket>());
            }
        }
        const auto startsBefore = [&] {
            return std::all_of(found.begin(), found.end(), [&](const auto& stream) {
                return std::any_of(stream.second.begin(), stream.second.end(),
                                   [&](const auto& packet) {
                                       return packet.HasPts && packet.Pts < *rangeStart;
                                   });
            });
        };
        std::int64_t scanned = 0;
        for (auto range = before.rbegin(); range != before.rend() && !startsBefore(); ++range) {
            std::int64_t end = range->last;
            while (end >= range->first && scanned < kCarryScanSectors && !startsBefore()) {
                const std::int64_t start =
                    std::max<std::int64_t>(range->first, end - kCachedSectors + 1);
                const int count = static_cast<int>(end - start + 1);
                if (readSectors(start, count) != count) {
                    return; // an unreadable stretch: the range plays without it
                }
                for (auto& [stream, packets] : found) {
                    std::vector<kestrel::dvd::TSubpicturePacket> chunk;
                    for (int i = 0; i < count; ++i) {
                        kestrel::dvd::CollectSubpicturePackets(
                            data + static_cast<std::ptrdiff_t>(i) * kSector, stream, chunk);
                    }
                    packets.insert(packets.begin(), std::make_move_iterator(chunk.begin()),
                                   std::make_move_iterator(chunk.end()));
                }
                scanned += count;
                end = start - 1;
            }
        }
        for (const auto& [stream, packets] : found) {
            const auto units =
                kestrel::dvd::UnitsShownAt(kestrel::dvd::AssembleUnits(packets), *rangeStart);
            const std::vector<std::uint8_t> sectors =
                kestrel::dvd::UnitSectors(units, stream, packHeader);
            m_prefix.insert(m_prefix.end(), sectors.begin(), sectors.end());
        }
    }

    // The presentation start of the video object unit whose navigation pack is at the sector.
    std::optional<std::int64_t> presentationStart(std::int64_t disc) {
        if (readSectors(disc, 1) != 1) {
            return std::nullopt;
        }
        return kestrel::dvd::NavigationStartPts(m_cache.data());
    }

    // The sectors after the range, up to the last one holding chosen audio of the range's time.
    void findAudioTail(const std::vector<TRange>& after) {
        std::uint8_t* data = m_cache.data();
        std::size_t lastRange = 0;
        std::int64_t lastSector = -1;
        std::int64_t scanned = 0;
        bool past = false;
        for (std::size_t r = 0; r < after.size() && !past; ++r) {
            for (std::int64_t start = after[r].first;
                 start <= after[r].last && !past && scanned < kTailScanSectors;) {
                const int count = static_cast<int>(
                    std::min<std::int64_t>(kCachedSectors, after[r].last - start + 1));
                if (readSectors(start, count) != count) {
                    past = true;
                    break;
                }
                for (int i = 0; i < count && !past; ++i) {
                    forEachPacket(data + static_cast<std::ptrdiff_t>(i) * kSector,
                                  [&](const std::uint8_t* packet, int stream) {
                                      const auto pts = packetPts(packet);
                                      if (!keepsAudio(stream) || !pts || past) {
                                          return;
                                      }
                                      if (*pts < *m_endPts) {
                                          lastRange = r;
                                          lastSector = start + i;
                                      } else {
                                          past = true;
                                      }
                                  });
                }
                start += count;
                scanned += count;
            }
        }
        for (std::size_t r = 0; lastSector >= 0 && r <= lastRange; ++r) {
            const std::uint32_t last =
                r < lastRange ? after[r].last : static_cast<std::uint32_t>(lastSector);
            m_tail.push_back({after[r].first, last});
            m_tailSectors += last - after[r].first + 1;
        }
    }

    // The disc sector of a stream sector and how many follow it on the disc in the same range:
    // the range's sectors first, then its audio tail's.
    std::pair<std::int64_t, std::int64_t> discSector(std::int64_t sector) const {
        for (const std::vector<TRange>* ranges : {&m_ranges, &m_tail}) {
            for (const TRange& range : *ranges) {
                const std::int64_t length = range.last - range.first + 1;
                if (sector < length) {
                    return {range.first + sector, length - sector};
                }
                sector -= length;
            }
        }
        return {-1, 0};
    }

    // Reads a run of sectors at once (one lock and one library call for many small reads of
    // the demuxer); a run that fails is read again sector by sector, so everything before a bad
    // sector is still delivered.
    bool load(std::int64_t sector) {
        const auto [disc, following] = discSector(sector);
        m_cachedCount = 0;
        if (disc < 0) {
            t_lastMessage = "a sector of the title cannot be read";
            return false;
        }
        const int count = static_cast<int>(std::min<std::int64_t>(following, kCachedSectors));
        int read = readSectors(disc, count);
        if (read <= 0 && count > 1) {
            read = readSectors(disc, 1);
        }
        if (read <= 0) {
            t_lastMessage = "a sector of the title cannot be read";
            return false;
        }
        for (int i = 0; i < read; ++i) {
            keepChosenStreams(m_cache.data() + static_cast<std::ptrdiff_t>(i) * kSector,
                              sector + i >= m_sectors);
        }
        m_cachedFirst = sector;
        m_cachedCount = read;
        return true;
    }

    int readSectors(std::int64_t disc, int count) {
        TPlugInLock lock(m_disc->io);
        return static_cast<int>(DVDReadBlocks(m_file, static_cast<int>(disc),
                                              static_cast<std::size_t>(count), m_cache.data()));
    }

    // Scrambled PES packets in the first sectors mean the data is still encrypted.
    bool encrypted() {
        const std::uint8_t* data = m_cache.data();
        for (std::int64_t sector = 0; sector < std::min<std::int64_t>(m_sectors, 16); ++sector) {
            const std::int64_t disc = discSector(sector).first;
            if (disc < 0 || readSectors(disc, 1) != 1) {
                return false;
            }
            int position = kestrel::dvd::PackHeaderLength(data);
            while (position + 9 <= kSector && data[position] == 0 && data[position + 1] == 0 &&
                   data[position + 2] == 1) {
                const int id = data[position + 3];
                const int length = (data[position + 4] << 8) | data[position + 5];
                if ((id == 0xE0 || id == 0xBD || (id >= 0xC0 && id <= 0xDF)) &&
                    (data[position + 6] & 0x30) != 0) {
                    return true;
                }
                position += 6 + length;
            }
        }
        return false;
    }

    // Calls visit(packet, stream) for each packet of the sector; stream is the audio or
    // subpicture stream number (the sub-stream of private stream 1), or -1.
    template <class Visit>
    static void forEachPacket(std::uint8_t* sector, Visit visit) {
        int position = kestrel::dvd::PackHeaderLength(sector);
        while (position + 6 <= kSector && sector[position] == 0 && sector[position + 1] == 0 &&
               sector[position + 2] == 1) {
            std::uint8_t* packet = sector + position;
            const int id = packet[3];
            const int length = (packet[4] << 8) | packet[5];
            if (position + 6 + length > kSector) {
                break;
            }
            int stream = -1;
            if (id >= 0xC0 && id <= 0xDF) {
                stream = id;
            } else if (id == 0xBD && length >= 4) {
                const int headerLength = packet[8];
                if (9 + headerLength < 6 + length) {
                    stream = packet[9 + headerLength];
                }
            }
            visit(packet, stream);
            position += 6 + length;
        }
    }

    // The PTS of an MPEG-2 PES packet that carries one.
    static std::optional<std::int64_t> packetPts(const std::uint8_t* packet) {
        const int id = packet[3];
        if ((id != 0xBD && (id < 0xC0 || id > 0xEF)) || (packet[6] & 0xC0) != 0x80 ||
            (packet[7] & 0x80) == 0 || packet[8] < 5) {
            return std::nullopt;
        }
        const std::uint8_t* b = packet + 9;
        return (static_cast<std::int64_t>((b[0] >> 1) & 7) << 30) |
               (static_cast<std::int64_t>(b[1]) << 22) |
               (static_cast<std::int64_t>(b[2] >> 1) << 15) |
               (static_cast<std::int64_t>(b[3]) << 7) | (b[4] >> 1);
    }

    // Turns what is not played into padding. In the range, that is the streams not chosen and
    // audio from before the range's start; in the tail after it, everything but the chosen
    // audio of the range's time.
    void keepChosenStreams(std::uint8_t* sector, bool tail) const {
        forEachPacket(sector, [&](std::uint8_t* packet, int stream) {
            const bool subpicture = isSubpicture(stream);
            const bool audio = isAudio(stream);
            bool drop = (subpicture && !keepsSubpicture(stream)) || (audio && !keepsAudio(stream));
            if (audio && keepsAudio(stream)) {
                const auto pts = packetPts(packet);
                drop = drop || (pts && m_startPts && *pts < *m_startPts) ||
                       (tail && (!pts || (m_endPts && *pts >= *m_endPts)));
            } else {
                drop = drop || tail;
            }
            if (drop && packet[3] != 0xBE) {
                const int length = (packet[4] << 8) | packet[5];
                packet[3] = 0xBE; // padding: same length, so byte positions stay put
                std::memset(packet + 6, 0xFF, static_cast<std::size_t>(length));
            }
        });
    }

    std::vector<TRange> m_ranges;
    std::int64_t m_sectors = 0;
    // Sectors made up before the ranges: the subtitle already shown at the range's start.
    std::vector<std::uint8_t> m_prefix;
    // After the ranges: sectors read for their audio of the range's time only.
    std::vector<TRange> m_tail;
    std::int64_t m_tailSectors = 0;
    // A range's start and end in presentation time; none at the title's own start and end.
    std::optional<std::int64_t> m_startPts;
    std::optional<std::int64_t> m_endPts;
    std::int64_t m_position = 0;
    // The sectors read last: m_cachedCount of them from stream sector m_cachedFirst.
    std::int64_t m_cachedFirst = 0;
    std::int64_t m_cachedCount = 0;
    std::vector<std::uint8_t> m_cache = std::vector<std::uint8_t>(kCachedSectors * kSector);
    TDiscPtr m_disc;
    dvd_file_t* m_file = nullptr; // read under m_disc->io
    bool keepsAudio(int stream) const { return isAudio(stream) && (m_audioMask >> (stream & 7) & 1) != 0; }
    bool keepsSubpicture(int stream) const {
        return isSubpicture(stream) && (m_subtitleMask >> (stream - 0x20) & 1) != 0;
    }

    std::uint32_t m_audioMask = 0;
    std::uint32_t m_subtitleMask = 0;
    TDVDStreamInfo m_info{};
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) int DVDInitialize(const char*) {
    return 1;
}

__attribute__((visibility("default"))) int DVDGetLibVersion(void) {
    return 100;
}

__attribute__((visibility("default"))) void DVDSetLogCallback(TDVDLogCallback callback) {
    g_log.store(callback);
}

__attribute__((visibility("default"))) const char* DVDLastMessage(void) {
    return t_lastMessage.c_str();
}

__attribute__((visibility("default"))) int DVDEnumTitle(const char* root) {
    const TDiscPtr disc = root != nullptr ? openDisc(root, true) : nullptr;
    return disc != nullptr ? disc->vmg->tt_srpt->nr_of_srpts : 0;
}

__attribute__((visibility("default"))) int DVDGetTitle(int index, TDVDTitleInfo* info) {
    TTitle title;
    if (info == nullptr || !openTitle(listedDisc(), index, title)) {
        return 0;
    }
    describeTitle(title, *info);
    return 1;
}

__attribute__((visibility("default"))) int DVDSetParam(const TDVDParam* param) {
    if (param != nullptr) {
        TPlugInLock lock(state().mutex);
        state().param = *param;
    }
    return 1;
}

__attribute__((visibility("default"))) int DVDSetChapters(int from, int to) {
    TPlugInLock lock(state().mutex);
    state().chapterFrom = from;
    state().chapterTo = to;
    return 1;
}

__attribute__((visibility("default"))) int DVDGetChapterLengths(int index, double* lengths,
                                                                int capacity) {
    TTitle title;
    if (lengths == nullptr || !openTitle(listedDisc(), index, title)) {
        return 0;
    }
    for (int chapter = 1; chapter <= title.chapters && chapter <= capacity; ++chapter) {
        lengths[chapter - 1] = chapterSeconds(title, chapter);
    }
    return title.chapters;
}

__attribute__((visibility("default"))) int DVDGetTitlePalette(int titleIndex, uint32_t* rgb16) {
    TTitle title;
    if (rgb16 == nullptr || !openTitle(listedDisc(), titleIndex, title)) {
        return 0;
    }
    return titlePalette(title, rgb16) ? 1 : 0;
}

__attribute__((visibility("default"))) int DVDGetPalette(uint32_t* rgb16) {
    int titleIndex;
    {
        TPlugInLock lock(state().mutex);
        titleIndex = state().param.TitleIndex;
    }
    return DVDGetTitlePalette(titleIndex, rgb16);
}

__attribute__((visibility("default"))) void* DVDStreamOpenTracks(const char* root,
                                                                  const TDVDParam* param, int from,
                                                                  int to,
                                                                  const TDVDTrackSet* tracks) {
    const TDiscPtr disc = root != nullptr && param != nullptr ? openDisc(root, false) : nullptr;
    if (disc == nullptr) {
        return nullptr;
    }
    auto stream = std::make_unique<TTitleStream>();
    if (!stream->Open(disc, *param, from, to, tracks != nullptr ? *tracks : TDVDTrackSet{})) {
        return nullptr;
    }
    return stream.release();
}

__attribute__((visibility("default"))) void* DVDStreamOpenTitle(const char* root,
                                                                 const TDVDParam* param, int from,
                                                                 int to) {
    return DVDStreamOpenTracks(root, param, from, to, nullptr);
}

__attribute__((visibility("default"))) int DVDStreamDescribe(void* stream, TDVDStreamInfo* info) {
    if (stream == nullptr || info == nullptr) {
        return 0;
    }
    *info = static_cast<TTitleStream*>(stream)->Info();
    return 1;
}

__attribute__((visibility("default"))) void* DVDStreamOpen(const char* root) {
    TDVDParam param;
    int from;
    int to;
    {
        TState& s = state();
        TPlugInLock lock(s.mutex);
        param = s.param;
        from = s.chapterFrom;
        to = s.chapterTo;
    }
    return DVDStreamOpenTitle(root, &param, from, to);
}

__attribute__((visibility("default"))) int DVDStreamRead(void* stream, uint8_t* buffer, int size) {
    return static_cast<TTitleStream*>(stream)->Read(buffer, size);
}

__attribute__((visibility("default"))) int64_t DVDStreamSeek(void* stream, int64_t offset,
                                                             int whence) {
    return static_cast<TTitleStream*>(stream)->Seek(offset, whence);
}

__attribute__((visibility("default"))) int64_t DVDStreamSize(void* stream) {
    return static_cast<TTitleStream*>(stream)->size64();
}

__attribute__((visibility("default"))) void DVDStreamClose(void* stream) {
    delete static_cast<TTitleStream*>(stream);
}

} // extern "C"
