// The rows of the profile selector: categories that expand and collapse, and profiles to pick.
#include "ProfileListModel.h"

#include "Catalogue.h"
#include "app/SettingsKeys.h"
#include "common/IniFile.h"
#include "common/TextUtil.h"

namespace kestrel {
namespace {

// Profile rows of a category, positions below the limit that have a name.
std::vector<TItemInfo> profileRows(int category, int maxPositions) {
    // Stops at whichever is smaller, the limit or the category's name count: a category with 40
    // names gives 31 rows when filling and all 40 when the user expands it with the limit 50.
    std::vector<TItemInfo> rows;
    const auto& names = Catalogue()[static_cast<std::size_t>(category)].Names;
    for (int position = 0; position < maxPositions && position < static_cast<int>(names.size());
         ++position) {
        TItemInfo row;
        row.IsProfile = true;
        row.Code = ProfileCode(category, position);
        row.Text = names[static_cast<std::size_t>(position)];
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// Starts from no rows and no selection, so a stored name that matches no row leaves the selection
// at -1; each category adds its own row, then its profile rows only when its stored state is
// expanded.
void TProfileListModel::FillProfileList(const std::string& settingsFile) {
    m_rows.clear();
    m_selected = -1;
    const IniFile ini(settingsFile);
    const auto categories = Catalogue();
    for (int category = 0; category < static_cast<int>(categories.size()); ++category) {
        TItemInfo row;
        row.IsCategory = true;
        row.Code = category;
        row.Text = categories[static_cast<std::size_t>(category)].Text;
        // The key is the category's index in decimal; an absent key reads as collapsed.
        row.Collapsed = ini.readBool(settings::kCategorySection, std::to_string(category), true);
        m_rows.push_back(row);
        if (!row.Collapsed) {
            // At most 31 positions when filling, 50 when the user expands.
            const auto profiles = profileRows(category, 31);
            m_rows.insert(m_rows.end(), profiles.begin(), profiles.end());
        }
    }
    // Only the name is restored here, not the code; FindRow finds it only among the rows just
    // built, so a profile inside a collapsed category leaves nothing selected.
    m_currentName = ini.readString(settings::kSection, settings::kFormatName,
                                   "Apple iPod Video MPEG-4 Movie (*.mp4)");
    m_selected = FindRow(m_currentName);
}

void TProfileListModel::SaveCategoryStates(const std::string& settingsFile) const {
    IniFile(settingsFile).writeAll(CategoryStates());
}

std::vector<TIniWrite> TProfileListModel::CategoryStates() const {
    // One "1" or "0" per category row present; profile rows are skipped.
    std::vector<TIniWrite> writes;
    for (const TItemInfo& row : m_rows) {
        if (row.IsCategory) {
            writes.push_back(
                {settings::kCategorySection, std::to_string(row.Code), row.Collapsed ? "1" : "0"});
        }
    }
    return writes;
}

void TProfileListModel::SelectRow(int row) {
    // An index outside the rows clears the selection rather than keeping the old one.
    m_selected = row >= 0 && row < static_cast<int>(m_rows.size()) ? row : -1;
}

int TProfileListModel::FindRow(const std::string& text) const {
    // Only the sought text is trimmed; row texts are compared as stored, and the first matching
    // row in list order wins, category rows included.
    const std::string_view wanted = TrimBlanks(text);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].Text == wanted) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TProfileListModel::toggle(int row, int maxPositions) {
    // The row must be a category row inside the list; callers check this before calling.
    TItemInfo& category = m_rows[static_cast<std::size_t>(row)];
    const auto at = m_rows.begin() + row + 1;
    if (category.Collapsed) {
        const auto profiles = profileRows(category.Code, maxPositions);
        m_rows.insert(at, profiles.begin(), profiles.end());
        // Flagged through m_rows again because the insert can reallocate the vector, which leaves
        // the reference `category` dangling.
        m_rows[static_cast<std::size_t>(row)].Collapsed = false;
    } else {
        auto end = at;
        // Stops at the next category row or the end, so only this category's profiles are removed.
        while (end != m_rows.end() && end->IsProfile) {
            ++end;
        }
        m_rows.erase(at, end);
        category.Collapsed = true;
    }
}

TProfileListModel::TClick TProfileListModel::MouseDown(int row, int x,
                                                       const std::string& settingsFile) {
    // The settings file is touched only for a pick; a toggle or a miss writes nothing.
    const TClick click = PickWithoutStoring(row, x);
    if (click == TClick::Picked) {
        IniFile ini(settingsFile);
        ini.writeString(settings::kSection, settings::kFormatName, m_currentName);
        ini.writeString(settings::kSection, settings::kFormatCode, m_currentCode);
    }
    return click;
}

TProfileListModel::TClick TProfileListModel::PickWithoutStoring(int row, int x) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
        return TClick::Nothing;
    }
    const TItemInfo item = m_rows[static_cast<std::size_t>(row)];
    if (item.IsCategory) {
        // Only the leftmost 20 pixels toggle: x = 5 toggles, x = 20 does nothing.
        if (x < kExpanderWidth) {
            toggle(row, 50);
            return TClick::Toggled;
        }
        return TClick::Nothing;
    }
    // The code is kept as decimal text, the form MouseDown writes under FormatCode.
    SetCurrent(item.Text, std::to_string(item.Code));
    m_selected = row;
    return TClick::Picked;
}

// A double click on a profile row or outside the list returns false and changes nothing.
bool TProfileListModel::DoubleClick(int row) {
    if (row < 0 || row >= static_cast<int>(m_rows.size()) ||
        !m_rows[static_cast<std::size_t>(row)].IsCategory) {
        return false;
    }
    toggle(row, 50);
    return true;
}

void TProfileListModel::SetCurrent(const std::string& name, const std::string& code) {
    m_currentName = name;
    m_currentCode = code;
}

int TProfileListModel::PopupHeight() const {
    const int rows = static_cast<int>(m_rows.size());
    // Adds one spare row height until the rows alone pass 358: 10 rows give 220, 18 rows (360)
    // give 358.
    return rows * kItemHeight > 358 ? 358 : rows * kItemHeight + kItemHeight;
}

} // namespace kestrel
