// Which copy of each information file a disc is read from, decided before the library reads any.
#include "DiscPlan.h"

#include "IfoCheck.h"

namespace kestrel::dvd {
namespace {

constexpr char kMissing[] = "is missing";

// What is wrong with one copy, as a phrase after its name; empty when it is sound.
std::string damage(const TDiscFiles& files, int titleSet, TInfoCopy copy) {
    const std::optional<std::string> bytes = files.Read(titleSet, copy);
    return bytes ? InfoFileDamage(*bytes, titleSet == 0) : kMissing;
}

} // namespace

TDiscPlan PlanDisc(const TDiscFiles& files) {
    TDiscPlan plan;
    int titleSets = 0;
    for (int set = 0; set <= titleSets; ++set) {
        const std::string ifo = InfoFileName(set, TInfoCopy::Ifo);
        const std::string backup = InfoFileName(set, TInfoCopy::Backup);
        const std::string ifoDamage = damage(files, set, TInfoCopy::Ifo);
        const std::string backupDamage = damage(files, set, TInfoCopy::Backup);
        TInfoCopy sound = TInfoCopy::Ifo;
        if (ifoDamage.empty()) {
            // The library reads the backup when it fails on the IFO: a missing one it skips.
            if (!backupDamage.empty() && backupDamage != kMissing) {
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
            titleSets = DeclaredTitleSets(*files.Read(0, sound));
        }
    }
    return plan;
}

} // namespace kestrel::dvd
