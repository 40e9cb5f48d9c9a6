// The "Video Options" and "Audio Options" groups: ten drop-down boxes that show, check and store
// a profile's encoding parameters.
#pragma once

#include "common/IniFile.h"
#include "common/MessageBoxes.h"
#include "profiles/ParameterChoices.h"
#include "profiles/ProfileStore.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;

namespace kestrel {

// UI thread only. Every operation reads the profile file and the settings file afresh; storing
// hands its writes to the caller, who writes them together with its own.
class TEncodingParameterGroups : public QWidget {
    Q_OBJECT

public:
    TEncodingParameterGroups(TProfileStore store, IMessageBoxes& messages,
                             std::function<void()> beep, QWidget* parent = nullptr);

    // Fills every box that has a list key from the profile file, then applies the enabling rule.
    void LoadChoiceLists(int code);
    // Selects the stored items; a box whose stored index is -1 shows the stored typed value.
    void ShowStoredChoices(int code);
    // Selects the profile's default items and "Full screen"; writes nothing.
    void ShowProfileDefaults(int code);
    // Adds what the shown choices store for the profile to `writes`, in their order.
    void StoreChoices(int code, const std::string& displayName,
                      std::vector<TIniWrite>& writes) const;
    // Video boxes follow the video encoder box, audio boxes the audio encoder box.
    void ApplyEnablingRule();
    // Runs the leaving check of every enabled editable box that holds text, as leaving it
    // would; the first failure keeps the focus in its box and gives false.
    bool CheckTypedValues();

    TShownChoices Shown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TBox {
        QComboBox* combo = nullptr;
        const profilekeys::TParameterKeys* keys = nullptr; // null for the zoom box
        std::optional<TEditableBox> editable;
        const char* typedDefault = ""; // shown when the stored index is -1
        bool video = false;
    };

    QGroupBox* buildGroup(const QString& title, const char* name, bool video);
    void alignColumns();
    // The key filter; true when the key is refused.
    bool refuseKey(const TBox& box, const QString& typed);
    // The leaving check; false when the text was refused (its message has been shown).
    bool checkLeaving(const TBox& box);
    const TBox* boxOf(const QObject* widget) const;
    QComboBox* box(const profilekeys::TParameterKeys& keys) const;

    TProfileStore m_store;
    IMessageBoxes& m_messages;
    std::function<void()> m_beep;
    std::vector<TBox> m_boxes;
    QComboBox* m_zoom = nullptr;
    // Set while a check shows its message (the box takes the focus) and while the boxes are
    // filled (a focused box that is cleared or disabled loses the focus): no check runs then.
    bool m_quiet = false;
};

} // namespace kestrel
