// Which copy of each information file a disc is read from, decided before the library reads any.
#include "DiscPlan.h"

#include "IfoCheck.h"

#include <map>

namespace kestrel::dvd {
namespace {

constexpr char kMissing[] = "is missing";

TInfoCopy twin(TInfoCopy copy) {
    return copy == TInfoCopy::Ifo ? TInfoCopy::Backup : TInfoCopy::Ifo;
}

// What is wrong with one copy, as a phrase after its name; empty when it is sound.
std::string damage(const TDiscFiles& files, int titleSet, TInfoCopy copy) {
    const std::optional<std::string> bytes = files.Read(titleSet, copy);
    return bytes ? InfoFileDamage(*bytes, titleSet == 0) : kMissing;
}

// What a sound title set copy gets wrong that its twin may get right; empty when nothing.
std::string implausibility(const TDiscFiles& files, int titleSet, TInfoCopy copy) {
    const std::optional<std::string> bytes = files.Read(titleSet, copy);
    return bytes ? TitleSetImplausibility(*bytes, files.TitleVideoSectors(titleSet)) : kMissing;
}

// Checks a sound manager copy's titles against the title set copies chosen: each must name a
// title its set holds.
class TTitleCheck {
public:
    TTitleCheck(const TDiscFiles& files, const std::map<int, TInfoCopy>& sets)
        : m_files(files), m_sets(sets) {}

    // The first title named wrongly, as a phrase after the manager's file name; 0 as its set
    // when every title is where it is said to be.
    std::pair<int, std::string> Mismatch(TInfoCopy managerCopy) const {
        const std::optional<std::string> manager = m_files.Read(0, managerCopy);
        for (const TTitleEntry& title : ManagerTitles(manager.value_or(std::string()))) {
            const auto set = m_sets.find(title.titleSet);
            if (set == m_sets.end()) {
                continue; // an unreadable set is said on its own
            }
            const int held = titlesOf(title.titleSet, set->second);
            if (title.titleInSet > held) {
                return {title.titleSet, "names title " + std::to_string(title.titleInSet) +
                                            " of title set " + std::to_string(title.titleSet) +
                                            ", which holds " + std::to_string(held)};
            }
        }
        return {0, {}};
    }

    int titlesOf(int titleSet, TInfoCopy copy) const {
        const std::optional<std::string> bytes = m_files.Read(titleSet, copy);
        return bytes ? TitleSetTitleCount(*bytes) : 0;
    }

private:
    const TDiscFiles& m_files;
    const std::map<int, TInfoCopy>& m_sets;
};

// Where the manager names a title its set does not hold, the copy of the two that is wrong is
// read from its twin, when the twin is sound and puts the title right.
void matchTitlesToSets(const TDiscFiles& files, TInfoCopy manager, std::map<int, TInfoCopy>& sets,
                       TDiscPlan& plan) {
    const TTitleCheck check(files, sets);
    const auto [set, mismatch] = check.Mismatch(manager);
    if (set == 0) {
        return;
    }
    const TInfoCopy otherManager = twin(manager);
    if (damage(files, 0, otherManager).empty() && check.Mismatch(otherManager).first == 0) {
        plan.choices.push_back({0, otherManager});
        plan.notes.push_back(InfoFileName(0, manager) + " " + mismatch + "; " +
                             InfoFileName(0, otherManager) + " is read instead");
        return;
    }
    const TInfoCopy chosen = sets[set];
    const TInfoCopy otherSet = twin(chosen);
    if (damage(files, set, otherSet).empty() && implausibility(files, set, otherSet).empty()) {
        sets[set] = otherSet;
        if (check.Mismatch(manager).first != set) {
            plan.choices.push_back({set, otherSet});
            plan.notes.push_back(InfoFileName(0, manager) + " " + mismatch + "; " +
                                 InfoFileName(set, otherSet) + " is read instead");
            return;
        }
        sets[set] = chosen;
    }
}

} // namespace

TDiscPlan PlanDisc(const TDiscFiles& files) {
    TDiscPlan plan;
    int titleSets = 0;
    TInfoCopy manager = TInfoCopy::Ifo;
    std::map<int, TInfoCopy> readable;
    for (int set = 0; set <= titleSets; ++set) {
        const std::string ifo = InfoFileName(set, TInfoCopy::Ifo);
        const std::string backup = InfoFileName(set, TInfoCopy::Backup);
        const std::string ifoDamage = damage(files, set, TInfoCopy::Ifo);
        const std::string backupDamage = damage(files, set, TInfoCopy::Backup);
        TInfoCopy sound = TInfoCopy::Ifo;
        if (ifoDamage.empty()) {
            // A sound IFO may still be wrong where its backup is right: players take the backup.
            const std::string wrong = set > 0 ? implausibility(files, set, TInfoCopy::Ifo) : "";
            if (!wrong.empty() && backupDamage.empty() &&
                implausibility(files, set, TInfoCopy::Backup).empty()) {
                sound = TInfoCopy::Backup;
                plan.choices.push_back({set, TInfoCopy::Backup});
                plan.notes.push_back(ifo + " " + wrong + "; " + backup + " is read instead");
            } else if (!backupDamage.empty() && backupDamage != kMissing) {
                // The library reads the backup when it fails on the IFO: a missing one it skips.
                plan.choices.push_back({set, TInfoCopy::Ifo});
            }
        } else if (backupDamage.empty()) {
            sound = TInfoCopy::Backup;
            plan.choices.push_back({set, TInfoCopy::Backup});
            plan.notes.push_back(ifo + " " + ifoDamage + "; " + backup + " is read instead");
        } else {
            const std::string why = ifo + " " + ifoDamage + ", and " + backup + " " + backupDamage;
            if (set > 0) {
                plan.unreadable.emplace_back(set, why);
                continue;
            }
            const bool noDisc = ifoDamage == kMissing && backupDamage == kMissing;
            plan.failure = noDisc ? "no DVD could be read there" : "the DVD cannot be read: " + why;
            return plan;
        }
        if (set == 0) {
            manager = sound;
            titleSets = DeclaredTitleSets(*files.Read(0, sound));
        } else {
            readable[set] = sound;
        }
    }
    matchTitlesToSets(files, manager, readable, plan);
    return plan;
}

} // namespace kestrel::dvd
