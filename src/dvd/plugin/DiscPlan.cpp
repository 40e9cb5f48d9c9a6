// Which copy of each information file a disc is read from, decided before the library reads any.
#include "DiscPlan.h"

#include "IfoCheck.h"

#include <sstream>

namespace kestrel::dvd {
namespace {

// What is wrong with one copy, as a phrase after its name; empty when it is sound.
std::string damage(const TDiscFiles& files, int titleSet, TInfoCopy copy) {
    const std::optional<std::string> bytes = files.Read(titleSet, copy);
    return bytes ? InfoFileDamage(*bytes, titleSet == 0) : "is missing";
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
            if (!backupDamage.empty()) {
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
            const bool noDisc = ifoDamage == "is missing" && backupDamage == "is missing";
            plan.failure = noDisc ? "no DVD could be read there" : "the DVD cannot be read: " + why;
            return plan;
        }
        if (set == 0) {
            titleSets = DeclaredTitleSets(*files.Read(0, sound));
        }
    }
    return plan;
}

std::string TDiscPlan::Encode() const {
    std::string text;
    if (!failure.empty()) {
        text += "F\t" + failure + "\n";
    }
    for (const TCopyChoice& choice : choices) {
        text += "C\t" + std::to_string(choice.titleSet) + "\t" +
                (choice.copy == TInfoCopy::Ifo ? "IFO" : "BUP") + "\n";
    }
    for (const std::string& note : notes) {
        text += "N\t" + note + "\n";
    }
    for (const auto& [set, why] : unreadable) {
        text += "U\t" + std::to_string(set) + "\t" + why + "\n";
    }
    return text;
}

std::optional<TDiscPlan> TDiscPlan::Decode(const std::string& text) {
    TDiscPlan plan;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t tab = line.find('\t');
        if (tab != 1) {
            return std::nullopt;
        }
        const std::string rest = line.substr(2);
        const std::size_t second = rest.find('\t');
        const auto set = [&] { return std::stoi(rest.substr(0, second)); };
        if ((line[0] == 'C' || line[0] == 'U') && second == std::string::npos) {
            return std::nullopt;
        }
        try {
            switch (line[0]) {
            case 'F':
                plan.failure = rest;
                break;
            case 'C':
                plan.choices.push_back(
                    {set(), rest.substr(second + 1) == "IFO" ? TInfoCopy::Ifo : TInfoCopy::Backup});
                break;
            case 'N':
                plan.notes.push_back(rest);
                break;
            case 'U':
                plan.unreadable.emplace_back(set(), rest.substr(second + 1));
                break;
            default:
                return std::nullopt;
            }
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return plan;
}

} // namespace kestrel::dvd
