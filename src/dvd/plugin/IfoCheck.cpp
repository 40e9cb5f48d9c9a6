// Checks of a DVD information file (.IFO or .BUP) made before libdvdread reads it.
#include "IfoCheck.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrel::dvd {
namespace {

constexpr std::uint64_t kSector = DVD_VIDEO_LB_LEN;
constexpr std::size_t kCellPlaybackSize = sizeof(cell_playback_t);
constexpr std::size_t kCellPositionSize = sizeof(cell_position_t);
constexpr std::size_t kTitleInfoSize = sizeof(title_info_t);
// The checks below step through entries by these sizes, so the assert ties them to the entry
// widths in the file. A different layout of the library's structs would then fail to compile
// instead of misreading the entries.
static_assert(kCellPlaybackSize == 24 && kCellPositionSize == 4 && kTitleInfoSize == 12);

// A table's bytes in the file: from its start to the end its own header declares.
struct TRegion {
    // Absolute byte offsets into the file, with end exclusive.
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t length() const { return end - start; }
};

// Walks the file's header and tables; the first fault found is kept as the verdict.
class TChecker {
public:
    // m_limit starts as the whole buffer; Check narrows it to the size the header declares.
    explicit TChecker(std::string_view bytes) : m_bytes(bytes), m_limit(bytes.size()) {}

    std::string Check(bool manager) {
        // The length test comes first so that the 12-byte signature and the header fields read
        // next lie inside the buffer. Anything shorter than one logical block is refused.
        if (m_bytes.size() < kSector) {
            return "is only " + std::to_string(m_bytes.size()) + " bytes long";
        }
        if (m_bytes.substr(0, 12) != (manager ? "DVDVIDEO-VMG" : "DVDVIDEO-VTS")) {
            return manager ? "is not a DVD's manager information"
                           : "is not a DVD's title set information";
        }
        const std::uint32_t lastSector = manager ? field32(offsetof(vmgi_mat_t, vmgi_last_sector))
                                                 : field32(offsetof(vtsi_mat_t, vtsi_last_sector));
        // A last sector of 9 declares (9 + 1) × 2048 = 20480 bytes, which must all be present. A
        // longer file is accepted, and its bytes past the declared end are ignored.
        const std::uint64_t declared = (std::uint64_t{lastSector} + 1) * kSector;
        if (declared > m_bytes.size()) {
            return "is " + std::to_string(m_bytes.size()) +
                   " bytes long, but its header declares " + std::to_string(declared);
        }
        // The library reads only what the header declares the file to be.
        m_limit = declared;
        if (manager) {
            checkManager();
        } else {
            checkTitleSet();
        }
        // The walks record faults only through fail, so this is the first fault found, or empty
        // when every check passed.
        return m_damage;
    }

    // Only after Check passed on a title set's file, so every table read here lies inside it.
    std::string Implausibility(std::uint64_t videoSectors) {
        // A title set that passed Check has both a program chain table and a chapter table, so
        // both optionals are dereferenced without a test.
        const TRegion chains = *table("program chain table",
                                      field32(offsetof(vtsi_mat_t, vts_pgcit)), PGCIT_SIZE,
                                      offsetof(pgcit_t, last_byte));
        // programs[k] holds the program count of chain k + 1, kept so that the chapter pass can
        // check each chapter's program number against its chain.
        std::vector<std::uint32_t> programs;
        const std::uint32_t count = u16(chains.start + offsetof(pgcit_t, nr_of_pgci_srp));
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t entry = chains.start + PGCIT_SIZE + i * PGCI_SRP_SIZE;
            const std::uint64_t start =
                chains.start + field32(entry + offsetof(pgci_srp_t, pgc_start_byte));
            const std::uint32_t chainPrograms = u8(start + offsetof(pgc_t, nr_of_programs));
            const std::uint32_t cells = u8(start + offsetof(pgc_t, nr_of_cells));
            const std::string chain = "program chain " + std::to_string(i + 1);
            if (cells > 0 && chainPrograms == 0) {
                return "has " + chain + " with cells but no programs";
            }
            const std::uint64_t playback = start + u16(start + offsetof(pgc_t, cell_playback_offset));
            // Cell sectors are checked only when videoSectors is non-zero, so a set whose video
            // files were not found passes this test. With 1000 sectors, a cell from 0 to 999
            // passes; cells from 900 to 1000, or from 50 to 40, are refused.
            for (std::uint32_t c = 0; c < cells && videoSectors > 0; ++c) {
                const std::uint64_t cell = playback + c * kCellPlaybackSize;
                const std::uint32_t first = field32(cell + offsetof(cell_playback_t, first_sector));
                const std::uint32_t last = field32(cell + offsetof(cell_playback_t, last_sector));
                if (first > last || last >= videoSectors) {
                    return "has a cell of " + chain + " at sectors " + std::to_string(first) +
                           " to " + std::to_string(last) + ", past the title set's video of " +
                           std::to_string(videoSectors) + " sectors";
                }
            }
            programs.push_back(chainPrograms);
        }
        const TRegion chapters = *table("chapter table",
                                        field32(offsetof(vtsi_mat_t, vts_ptt_srpt)),
                                        VTS_PTT_SRPT_SIZE, offsetof(vts_ptt_srpt_t, last_byte));
        const std::uint32_t titles = u16(chapters.start + offsetof(vts_ptt_srpt_t, nr_of_srpts));
        // Each title's chapter entries run from its own offset to the next title's offset, and the
        // last title's run to the table's end. Check already held every chapter's chain number to
        // between 1 and the chain count, which is the size of programs, so programs[chain - 1]
        // stays in range.
        for (std::uint32_t i = 0; i < titles; ++i) {
            const std::uint64_t from = field32(chapters.start + VTS_PTT_SRPT_SIZE + 4 * i);
            const std::uint64_t to = i + 1 < titles
                                         ? field32(chapters.start + VTS_PTT_SRPT_SIZE + 4 * (i + 1))
                                         : chapters.length();
            for (std::uint64_t at = from; at + sizeof(ptt_info_t) <= to; at += sizeof(ptt_info_t)) {
                const std::uint32_t chain = u16(chapters.start + at + offsetof(ptt_info_t, pgcn));
                const std::uint32_t program = u16(chapters.start + at + offsetof(ptt_info_t, pgn));
                const std::uint32_t held = programs[chain - 1];
                // Program numbers start at 1: a chain of 3 programs accepts chapters naming 1, 2
                // or 3 and refuses 0 and 4.
                if (program < 1 || program > held) {
                    return "has a chapter naming program " + std::to_string(program) +
                           " of program chain " + std::to_string(chain) + ", which has " +
                           std::to_string(held);
                }
            }
        }
        return {};
    }

    // A title set holds one chapter-table entry per title, so its title count is that table's
    // entry count. It is 0 when the table is absent.
    std::uint32_t TitleCount() {
        const auto chapters = table("chapter table", field32(offsetof(vtsi_mat_t, vts_ptt_srpt)),
                                    VTS_PTT_SRPT_SIZE, offsetof(vts_ptt_srpt_t, last_byte));
        return chapters ? u16(chapters->start + offsetof(vts_ptt_srpt_t, nr_of_srpts)) : 0;
    }

    // Each title entry gives the title set it lies in and its number within that set. A file
    // without a title table gives no entries. ManagerTitles calls this only after Check(true)
    // passed, so the entries checked to fit are the ones read here.
    std::vector<TTitleEntry> Titles() {
        std::vector<TTitleEntry> entries;
        const auto titles = table("title table", field32(offsetof(vmgi_mat_t, tt_srpt)),
                                  TT_SRPT_SIZE, offsetof(tt_srpt_t, last_byte));
        const std::uint32_t count = titles ? u16(titles->start + offsetof(tt_srpt_t, nr_of_srpts)) : 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t entry = titles->start + TT_SRPT_SIZE + i * kTitleInfoSize;
            entries.push_back({static_cast<int>(u8(entry + offsetof(title_info_t, title_set_nr))),
                               static_cast<int>(u8(entry + offsetof(title_info_t, vts_ttn)))});
        }
        return entries;
    }

private:
    // The value passes through uint8_t so bytes above 127 are not sign-extended. u16 and field32
    // build big-endian values from it: bytes 1 and 2 give 258.
    std::uint32_t u8(std::uint64_t offset) const {
        return static_cast<std::uint8_t>(m_bytes[offset]);
    }
    std::uint32_t u16(std::uint64_t offset) const { return (u8(offset) << 8) | u8(offset + 1); }
    std::uint32_t field32(std::uint64_t offset) const {
        return (u16(offset) << 16) | u16(offset + 2);
    }

    // fail always returns false, so callers can write return fail(...) or put it after ||. Only
    // the first reason is kept; later ones are dropped, even when a later check fails only because
    // of an earlier fault.
    bool fail(const std::string& why) {
        if (m_damage.empty()) {
            m_damage = why;
        }
        return false;
    }

    // A table the header points at by sector, with a header of `headerSize` bytes holding its
    // last byte (counted from its start) at `lastByteAt`. Empty when absent or damaged.
    std::optional<TRegion> table(const std::string& name, std::uint32_t sector,
                                 std::uint64_t headerSize, std::uint64_t lastByteAt) {
        // A sector of 0 means the header points at no table. That is absence, not damage, and
        // records no fault. Otherwise a pointer to sector 5 places the table at byte 10240.
        if (sector == 0) {
            return std::nullopt;
        }
        // Tables pointed at by sector are bounded by m_limit, the declared size, not by the
        // buffer's length.
        return region(name, sector * kSector, m_limit, headerSize, lastByteAt);
    }

    // A table at a byte offset, which must end before `end`.
    std::optional<TRegion> region(const std::string& name, std::uint64_t start, std::uint64_t end,
                                  std::uint64_t headerSize, std::uint64_t lastByteAt) {
        // The header must fit before end, because the last-byte field is read from it. The length
        // is that last byte + 1, so a last byte of 2047 gives a 2048-byte table. The length must
        // be at least the header and must fit in what remains before end.
        if (start + headerSize > end) {
            fail("points at its " + name + " beyond the file's end");
            return std::nullopt;
        }
        const std::uint64_t length = std::uint64_t{field32(start + lastByteAt)} + 1;
        if (length < headerSize || length > end - start) {
            fail("has a " + name + " that runs past the file's end");
            return std::nullopt;
        }
        return TRegion{start, start + length};
    }

    // `count` entries of `size` bytes from `offset` in the region.
    bool entriesFit(const std::string& name, const TRegion& table, std::uint64_t offset,
                    std::uint64_t count, std::uint64_t size) {
        // offset is counted from the table's start, and count × size is computed in 64 bits: 65535
        // entries of 8 bytes from offset 8 need 524288 bytes of table. A fault reads as the whole
        // expression being false.
        return offset + count * size <= table.length() ||
               fail("has a " + name + " whose entries do not fit in it");
    }

    void checkManager() {
        // Only the declared title set count and the title table stop the manager check early.
        // Every other table is checked only when the header points at one.
        const int titleSets = static_cast<int>(u16(offsetof(vmgi_mat_t, vmg_nr_of_title_sets)));
        if (titleSets < 1 || titleSets > 99) {
            fail("declares " + std::to_string(titleSets) + " title sets");
            return;
        }
        const auto titles = table("title table", field32(offsetof(vmgi_mat_t, tt_srpt)),
                                  TT_SRPT_SIZE, offsetof(tt_srpt_t, last_byte));
        if (!titles) {
            fail("has no title table");
            return;
        }
        checkTitleTable(*titles, titleSets);
        if (const std::uint32_t firstPlay = field32(offsetof(vmgi_mat_t, first_play_pgc))) {
            // This value is used as a byte offset from the file's start, unlike the table
            // pointers, which are sectors, and the chain is bounded only by the declared size.
            checkProgramChain("first-play entry", firstPlay, m_limit);
        }
        if (const auto menus = table("menu table", field32(offsetof(vmgi_mat_t, vmgm_pgci_ut)),
                                     PGCI_UT_SIZE, offsetof(pgci_ut_t, last_byte))) {
            checkMenuTable(*menus);
        }
        if (const auto parental = table("parental table", field32(offsetof(vmgi_mat_t, ptl_mait)),
                                        PTL_MAIT_SIZE, offsetof(ptl_mait_t, last_byte))) {
            checkParentalTable(*parental);
        }
        if (const auto attributes =
                table("title set attribute table", field32(offsetof(vmgi_mat_t, vts_atrt)),
                      VTS_ATRT_SIZE, offsetof(vts_atrt_t, last_byte))) {
            checkAttributeTable(*attributes);
        }
        // The text, cell address and sector map tables are checked only for their extent; their
        // contents are not walked.
        table("text table", field32(offsetof(vmgi_mat_t, txtdt_mgi)), TXTDT_MGI_SIZE,
              offsetof(txtdt_mgi_t, last_byte));
        table("cell address table", field32(offsetof(vmgi_mat_t, vmgm_c_adt)), C_ADT_SIZE,
              offsetof(c_adt_t, last_byte));
        table("sector map", field32(offsetof(vmgi_mat_t, vmgm_vobu_admap)), VOBU_ADMAP_SIZE,
              offsetof(vobu_admap_t, last_byte));
    }

    void checkTitleSet() {
        // A title set needs both tables. The two cell address tables and the two sector maps, for
        // menus and titles, are checked only for their extent.
        const auto chains = table("program chain table", field32(offsetof(vtsi_mat_t, vts_pgcit)),
                                  PGCIT_SIZE, offsetof(pgcit_t, last_byte));
        const auto chapters = table("chapter table", field32(offsetof(vtsi_mat_t, vts_ptt_srpt)),
                                    VTS_PTT_SRPT_SIZE, offsetof(vts_ptt_srpt_t, last_byte));
        if (!chains || !chapters) {
            fail(!chains ? "has no program chain table" : "has no chapter table");
            return;
        }
        // When the chain table is damaged, its fault is recorded first and chainCount is 0. Every
        // chapter then fails the range test, but fail drops that second reason.
        const std::uint32_t chainCount = checkChainTable("program chain table", *chains);
        checkChapterTable(*chapters, chainCount);
        if (const auto menus = table("menu table", field32(offsetof(vtsi_mat_t, vtsm_pgci_ut)),
                                     PGCI_UT_SIZE, offsetof(pgci_ut_t, last_byte))) {
            checkMenuTable(*menus);
        }
        if (const auto timeMaps = table("time map table", field32(offsetof(vtsi_mat_t, vts_tmapt)),
                                        VTS_TMAPT_SIZE, offsetof(vts_tmapt_t, last_byte))) {
            checkTimeMapTable(*timeMaps);
        }
        for (const std::size_t at :
             {offsetof(vtsi_mat_t, vtsm_c_adt), offsetof(vtsi_mat_t, vts_c_adt)}) {
            table("cell address table", field32(at), C_ADT_SIZE, offsetof(c_adt_t, last_byte));
        }
        for (const std::size_t at :
             {offsetof(vtsi_mat_t, vtsm_vobu_admap), offsetof(vtsi_mat_t, vts_vobu_admap)}) {
            table("sector map", field32(at), VOBU_ADMAP_SIZE, offsetof(vobu_admap_t, last_byte));
        }
    }

    void checkTitleTable(const TRegion& titles, int titleSets) {
        const std::uint32_t count = u16(titles.start + offsetof(tt_srpt_t, nr_of_srpts));
        // From 1 to 99 titles are accepted. Each must name a set between 1 and the declared count
        // and a title number of at least 1: with 4 sets declared, a title naming set 5 is refused.
        if (count < 1 || count > 99) {
            fail("lists " + std::to_string(count) + " titles");
            return;
        }
        if (!entriesFit("title table", titles, TT_SRPT_SIZE, count, kTitleInfoSize)) {
            return;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t entry = titles.start + TT_SRPT_SIZE + i * kTitleInfoSize;
            const int set = static_cast<int>(u8(entry + offsetof(title_info_t, title_set_nr)));
            if (set < 1 || set > titleSets || u8(entry + offsetof(title_info_t, vts_ttn)) < 1) {
                fail("has a title table naming title set " + std::to_string(set) + " of " +
                     std::to_string(titleSets));
                return;
            }
        }
    }

    // Program chain tables stand alone in a title set and inside each language of a menu table.
    std::uint32_t checkChainTable(const std::string& name, const TRegion& chains) {
        // 0 is returned both after a fault and for a table with no chains. checkMenuTable treats
        // either case as the end of its walk.
        const std::uint32_t count = u16(chains.start + offsetof(pgcit_t, nr_of_pgci_srp));
        if (!entriesFit(name, chains, PGCIT_SIZE, count, PGCI_SRP_SIZE)) {
            return 0;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t entry = chains.start + PGCIT_SIZE + i * PGCI_SRP_SIZE;
            // Each chain's start byte is counted from the chain table's start, and the chain must
            // lie inside the table.
            const std::uint32_t start = field32(entry + offsetof(pgci_srp_t, pgc_start_byte));
            if (!checkProgramChain(name, chains.start + start, chains.end)) {
                return 0;
            }
        }
        return count;
    }

    bool checkProgramChain(const std::string& name, std::uint64_t start, std::uint64_t end) {
        if (start + PGC_SIZE > end) {
            return fail("has a program chain in its " + name + " that lies beyond the table's end");
        }
        const std::uint32_t programs = u8(start + offsetof(pgc_t, nr_of_programs));
        const std::uint32_t cells = u8(start + offsetof(pgc_t, nr_of_cells));
        // Each part's offset is counted from the chain's start. A part is needed only when its
        // length is non-zero; then its offset must be non-zero and the part must end by end. Five
        // cells need 120 bytes of playback entries and 20 of positions.
        const auto part = [&](std::size_t offsetAt, std::uint64_t length) {
            const std::uint32_t offset = u16(start + offsetAt);
            return length == 0 || (offset != 0 && start + offset + length <= end);
        };
        if (!part(offsetof(pgc_t, program_map_offset), programs) ||
            !part(offsetof(pgc_t, cell_playback_offset), cells * kCellPlaybackSize) ||
            !part(offsetof(pgc_t, cell_position_offset), cells * kCellPositionSize)) {
            return fail("has a program chain in its " + name + " that runs past the table's end");
        }
        const std::uint64_t map = start + u16(start + offsetof(pgc_t, program_map_offset));
        // The program map holds each program's first cell, numbered from 1, so with 5 cells the
        // values 1 to 5 pass.
        for (std::uint32_t i = 0; i < programs; ++i) {
            const std::uint32_t cell = u8(map + i);
            if (cell < 1 || cell > cells) {
                return fail("has a program chain in its " + name + " with a program at cell " +
                            std::to_string(cell) + " of " + std::to_string(cells));
            }
        }
        if (const std::uint32_t commands = u16(start + offsetof(pgc_t, command_tbl_offset))) {
            // Its last byte is a 16-bit field, unlike the tables'.
            const std::uint64_t table = start + commands;
            if (table + PGC_COMMAND_TBL_SIZE > end) {
                return fail("has a program chain in its " + name +
                            " whose commands lie beyond its end");
            }
            // The command table's size is its last byte + 1. It must hold its header and one
            // COMMAND_DATA_SIZE entry for each pre, post and cell command, and it must end by the
            // chain's bound.
            const std::uint64_t length = u16(table + offsetof(pgc_command_tbl_t, last_byte)) + 1;
            const std::uint64_t count = u16(table + offsetof(pgc_command_tbl_t, nr_of_pre)) +
                                        u16(table + offsetof(pgc_command_tbl_t, nr_of_post)) +
                                        u16(table + offsetof(pgc_command_tbl_t, nr_of_cell));
            if (PGC_COMMAND_TBL_SIZE + count * COMMAND_DATA_SIZE > length || table + length > end) {
                return fail("has a program chain in its " + name + " whose commands do not fit");
            }
        }
        return true;
    }

    void checkMenuTable(const TRegion& menus) {
        const std::uint32_t languages = u16(menus.start + offsetof(pgci_ut_t, nr_of_lus));
        if (!entriesFit("menu table", menus, PGCI_UT_SIZE, languages, PGCI_LU_SIZE)) {
            return;
        }
        for (std::uint32_t i = 0; i < languages; ++i) {
            const std::uint64_t entry = menus.start + PGCI_UT_SIZE + i * PGCI_LU_SIZE;
            // Each language's start byte is counted from the menu table's start. It opens a chain
            // table of its own, bounded by the menu table's end, not by the file's.
            const std::uint32_t start = field32(entry + offsetof(pgci_lu_t, lang_start_byte));
            const auto chains = region("menu table", menus.start + start, menus.end, PGCIT_SIZE,
                                       offsetof(pgcit_t, last_byte));
            if (!chains || checkChainTable("menu table", *chains) == 0) {
                return;
            }
        }
    }

    void checkParentalTable(const TRegion& parental) {
        const std::uint32_t countries = u16(parental.start + offsetof(ptl_mait_t, nr_of_countries));
        const std::uint32_t sets = u16(parental.start + offsetof(ptl_mait_t, nr_of_vtss));
        if (!entriesFit("parental table", parental, PTL_MAIT_SIZE, countries,
                        PTL_MAIT_COUNTRY_SIZE)) {
            return;
        }
        for (std::uint32_t i = 0; i < countries; ++i) {
            const std::uint64_t entry = parental.start + PTL_MAIT_SIZE + i * PTL_MAIT_COUNTRY_SIZE;
            const std::uint32_t start =
                u16(entry + offsetof(ptl_mait_country_t, pf_ptl_mai_start_byte));
            // A country's levels start at a 16-bit byte offset from the parental table's start.
            // They hold PTL_MAIT_NUM_LEVEL rows of 16-bit entries, each row one entry longer than
            // the set count: with 3 title sets, each row has 4 entries.
            if (!entriesFit("parental table", parental, start, PTL_MAIT_NUM_LEVEL * (sets + 1),
                            sizeof(std::uint16_t))) {
                return;
            }
        }
    }

    void checkAttributeTable(const TRegion& attributes) {
        const std::uint32_t sets = u16(attributes.start + offsetof(vts_atrt_t, nr_of_vtss));
        if (!entriesFit("title set attribute table", attributes, VTS_ATRT_SIZE, sets,
                        sizeof(std::uint32_t))) {
            return;
        }
        for (std::uint32_t i = 0; i < sets; ++i) {
            // One 32-bit pointer per title set, each the byte offset from the table's start of an
            // entry that must hold at least VTS_ATTRIBUTES_MIN_SIZE bytes.
            const std::uint32_t start = field32(attributes.start + VTS_ATRT_SIZE + 4 * i);
            if (!entriesFit("title set attribute table", attributes, start, 1,
                            VTS_ATTRIBUTES_MIN_SIZE)) {
                return;
            }
        }
    }

    void checkChapterTable(const TRegion& chapters, std::uint32_t chainCount) {
        const std::uint32_t titles = u16(chapters.start + offsetof(vts_ptt_srpt_t, nr_of_srpts));
        if (titles < 1 || titles > 99) {
            fail("has a chapter table of " + std::to_string(titles) + " titles");
            return;
        }
        if (!entriesFit("chapter table", chapters, VTS_PTT_SRPT_SIZE, titles,
                        sizeof(std::uint32_t))) {
            return;
        }
        // The titles' 32-bit offsets follow the header, so no title's chapters may start before
        // the end of that list. With 2 titles, that is 8 bytes past the header.
        const std::uint64_t first = VTS_PTT_SRPT_SIZE + std::uint64_t{titles} * 4;
        for (std::uint32_t i = 0; i < titles; ++i) {
            const std::uint64_t from = field32(chapters.start + VTS_PTT_SRPT_SIZE + 4 * i);
            const std::uint64_t to = i + 1 < titles
                                         ? field32(chapters.start + VTS_PTT_SRPT_SIZE + 4 * (i + 1))
                                         : chapters.length();
            // Each title needs room for at least one chapter entry. Bytes past its last whole
            // entry are not read.
            if (from < first || to > chapters.length() || to < from + sizeof(ptt_info_t)) {
                fail("has a chapter table whose title " + std::to_string(i + 1) +
                     " lies outside it");
                return;
            }
            for (std::uint64_t at = from; at + sizeof(ptt_info_t) <= to; at += sizeof(ptt_info_t)) {
                const std::uint32_t chain = u16(chapters.start + at + offsetof(ptt_info_t, pgcn));
                if (chain < 1 || chain > chainCount) {
                    fail("has a chapter table naming program chain " + std::to_string(chain) +
                         " of " + std::to_string(chainCount));
                    return;
                }
            }
        }
    }

    void checkTimeMapTable(const TRegion& timeMaps) {
        const std::uint32_t maps = u16(timeMaps.start + offsetof(vts_tmapt_t, nr_of_tmaps));
        if (!entriesFit("time map table", timeMaps, VTS_TMAPT_SIZE, maps, sizeof(std::uint32_t))) {
            return;
        }
        for (std::uint32_t i = 0; i < maps; ++i) {
            // Each map's offset is counted from the time map table's start. The map's header must
            // fit first, because its entry count is read from it; then that many 32-bit entries
            // must fit after the header.
            const std::uint32_t start = field32(timeMaps.start + VTS_TMAPT_SIZE + 4 * i);
            if (!entriesFit("time map table", timeMaps, start, 1, VTS_TMAP_SIZE)) {
                return;
            }
            const std::uint32_t entries =
                u16(timeMaps.start + start + offsetof(vts_tmap_t, nr_of_entries));
            if (!entriesFit("time map table", timeMaps, start + VTS_TMAP_SIZE, entries,
                            sizeof(std::uint32_t))) {
                return;
            }
        }
    }

    std::string_view m_bytes;
    // The end of what may be read; no region passes it, so whatever lies inside one is read.
    std::uint64_t m_limit;
    std::string m_damage;
};

} // namespace

// A fresh checker is made on each call, so no verdict carries from one file to the next.
std::string InfoFileDamage(std::string_view bytes, bool manager) {
    return TChecker(bytes).Check(manager);
}

std::string TitleSetImplausibility(std::string_view bytes, std::uint64_t videoSectors) {
    TChecker checker(bytes);
    // A damaged file gives an empty string here, just as a plausible one does. Damage is reported
    // by InfoFileDamage, so an empty result alone does not mean the file is sound.
    return checker.Check(false).empty() ? checker.Implausibility(videoSectors) : std::string();
}

int TitleSetTitleCount(std::string_view setBytes) {
    TChecker checker(setBytes);
    // A damaged file counts 0 titles, the same as one whose chapter table lists none.
    return checker.Check(false).empty() ? static_cast<int>(checker.TitleCount()) : 0;
}

std::vector<TTitleEntry> ManagerTitles(std::string_view managerBytes) {
    TChecker checker(managerBytes);
    // A damaged manager file gives no titles, so a caller sees nothing to compare against its
    // title sets.
    return checker.Check(true).empty() ? checker.Titles() : std::vector<TTitleEntry>{};
}

// The count is read as a big-endian 16-bit value with no other check, so it is available even from
// a file that Check refuses. A buffer too short to hold the field gives 0, and PlanDisc then looks
// at no title sets.
int DeclaredTitleSets(std::string_view managerBytes) {
    const std::size_t at = offsetof(vmgi_mat_t, vmg_nr_of_title_sets);
    if (managerBytes.size() < at + 2) {
        return 0;
    }
    return (static_cast<std::uint8_t>(managerBytes[at]) << 8) |
           static_cast<std::uint8_t>(managerBytes[at + 1]);
}

} // namespace kestrel::dvd
