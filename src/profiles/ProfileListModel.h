// The rows of the profile selector: categories that expand and collapse, and profiles to pick.
#pragma once

#include "common/IniFile.h"

#include <string>
#include <vector>

namespace kestrel {

// One row of the list.
struct TItemInfo {
    bool IsProfile = false;
    bool IsCategory = false;
    bool Collapsed = false; // category rows only
    int Code = 0;           // category index on a category row, profile code on a profile row
    std::string Text;
};

// Plain data behind the list box; the window draws it and forwards the mouse. Used on the UI
// thread only; every read or write of a state opens the settings file afresh.
class TProfileListModel {
public:
    static constexpr int kItemHeight = 20;
    static constexpr int kExpanderWidth = 20;

    // Rebuilds the rows: each category collapsed or expanded as "lstformat" says (default
    // collapsed), and selects the row of the stored "FormatName".
    void FillProfileList(const std::string& settingsFile);
    // Writes every category's state to "lstformat".
    void SaveCategoryStates(const std::string& settingsFile) const;
    // The writes SaveCategoryStates makes, for a caller that writes them with others.
    std::vector<TIniWrite> CategoryStates() const;

    const std::vector<TItemInfo>& Rows() const { return m_rows; }
    int SelectedRow() const { return m_selected; }
    void SelectRow(int row);
    // The row with this text (blanks trimmed), or -1.
    int FindRow(const std::string& text) const;

    enum class TClick { Nothing, Toggled, Picked };
    // A press at x within the row: a category's expander column toggles it; a profile row is
    // picked: "FormatName" and "FormatCode" are written at once. Anything else does nothing.
    TClick MouseDown(int row, int x, const std::string& settingsFile);
    // The same press, but a picked profile only becomes the current one here; the settings
    // dialog stores it when the user confirms.
    TClick PickWithoutStoring(int row, int x);
    // A double click toggles a category wherever it lands.
    bool DoubleClick(int row);

    const std::string& CurrentFormatName() const { return m_currentName; }
    const std::string& CurrentFormatCode() const { return m_currentCode; }
    void SetCurrent(const std::string& name, const std::string& code);

    // Height of the popped-up list for its rows (at most 358).
    int PopupHeight() const;

private:
    void toggle(int row, int maxPositions);

    std::vector<TItemInfo> m_rows;
    int m_selected = -1;
    std::string m_currentName;
    std::string m_currentCode;
};

} // namespace kestrel
