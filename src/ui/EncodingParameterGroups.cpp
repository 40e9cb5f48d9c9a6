// The "Video Options" and "Audio Options" groups: ten drop-down boxes that show, check and store
// a profile's encoding parameters.
#include "EncodingParameterGroups.h"

#include "ChoiceListDelegate.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace kestrel {

using namespace profilekeys;

namespace {

// One box's description. A null keys marks the zoom box. editable selects how typed text is
// filtered and checked; a box without it is list-only. typedDefault is the text ShowStoredChoices
// shows when nothing is selected. video picks the group; row and column give the grid cell.
struct TBoxSpec {
    const char* name;
    const char* label;
    const TParameterKeys* keys; // null: the zoom box
    std::optional<TEditableBox> editable;
    const char* typedDefault;
    bool video;
    int row;
    int column;
};

// Matches on the Index key text, not the address, so any keys with the same Index count. A null
// keys never matches.
bool isPictureSetting(const TParameterKeys* keys) {
    for (const TParameterKeys& each : kPictureParameters) {
        if (keys != nullptr && std::string_view(keys->Index) == each.Index) {
            return true;
        }
    }
    return false;
}

// This order is the order of m_boxes, and so the order in which CheckTypedValues visits boxes. A
// column of 0 or 1 becomes grid columns 0 and 1 or 3 and 4.
const TBoxSpec kBoxSpecs[] = {
    {"cmbVideoSize", QT_TRANSLATE_NOOP("kestrel::TEncodingParameterGroups", "Frame Size:"),
     &kVideoSize, TEditableBox::FrameSize, "320x240", true, 0, 0},
    {"cmbVideoBitRate", QT_TRANSLATE_NOOP("kestrel::TEncodingParameterGroups", "BitRate (Kbps):"),
     &kVideoBitRate, TEditableBox::VideoBitRate, "800", true, 0, 1},
    {"cmbVideoEncoder", QT_TRANSLATE_NOOP("kestrel::TEncodingParameterGroups", "Encoder:"),
     &kVideoEncoder, std::nullopt, "", true, 1, 0},
    {"cmbFrameRate", QT_TRANSLATE_NOOP("kestrel::TEncodingParameterGroups", "FrameRate (Fps):"),
     &kFrameRate, std::nullopt, "25", true, 1, 1},
    {"cmbZoom", QT_TRANSLATE_NOOP("kestrel::TEncodingParameterGroups", "Zoom:"), nullptr,
     std::nullopt, "", true, 2, 0},
    {"cmbQuality", QT_TRANSLATE_NOOP("kestrel::TEncodingParameterGroups", "Quality:"), &kQuality,
     std::nullopt, "", true, 2, 1},
    {"cmbSpeed", QT_TRANSLATE_NOOP("kestrel::TEncodingParameterGroups", "Speed:"), &kSpeed,
     std::nullopt, "", true, 3, 0},
    {"cmbDeinterlace", QT_TRANSLATE_NOOP("kestrel::TEncodingParameterGroups", "Deinterlace:"),
     &kDeinterlace, std::nullopt, "", true, 3, 1},
    {"cmbCrop", QT_TRANSLATE_NOOP("kestrel::TEncodingParameterGroups", "Crop:"), &kCrop,
     std::nullopt, "", true, 4, 0},
    {"cmbSamplerate", QT_TRANSLATE_NOOP("kestrel::TEncodingParameterGroups", "SampleRate (Hz):"),
     &kSampleRate, TEditableBox::SampleRate, "44100", false, 0, 0},
    {"cmbAudioBitRate", QT_TRANSLATE_NOOP("kestrel::TEncodingParameterGroups", "BitRate (Kbps):"),
     &kAudioBitRate, TEditableBox::AudioBitRate, "96", false, 0, 1},
    {"cmbAudioEncoder", QT_TRANSLATE_NOOP("kestrel::TEncodingParameterGroups", "Encoder:"),
     &kAudioEncoder, std::nullopt, "", false, 1, 0},
    {"cmbChannel", QT_TRANSLATE_NOOP("kestrel::TEncodingParameterGroups", "Channel:"), &kChannel,
     std::nullopt, "", false, 1, 1},
    {"cmbVolume", QT_TRANSLATE_NOOP("kestrel::TEncodingParameterGroups", "Volume:"), &kVolume,
     std::nullopt, "", false, 2, 0},
};

// Smallest width in pixels for every box. It is raised only when the sample item below needs more.
constexpr int kBoxWidth = 105;

// Any index outside the list, including -1 or a stored index beyond the current list, selects
// nothing.
void select(QComboBox* combo, int index) {
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

} // namespace

TEncodingParameterGroups::TEncodingParameterGroups(TProfileStore store, IMessageBoxes& messages,
                                                   std::function<void()> beep, QWidget* parent)
    : QWidget(parent), m_store(std::move(store)), m_messages(messages), m_beep(std::move(beep)) {
    setObjectName(QStringLiteral("EncodingParameterGroups"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The video group is built first, so its boxes come before the audio boxes in m_boxes.
    layout->addWidget(buildGroup(tr("Video Options"), "grpbxVideo", true));
    layout->addWidget(buildGroup(tr("Audio Options"), "grpbxAudio", false));
    alignColumns();
    // Every box exists now: the rule reads them all.
    connect(box(kQuality), &QComboBox::currentIndexChanged, this, [this] { ApplyEnablingRule(); });
    // Enabled boxes in black; disabled ones in the desktop's grey.
    setStyleSheet(QStringLiteral("QComboBox:enabled { color: black; } "
                                 "QComboBox:disabled { color: %1; }")
                      .arg(palette().color(QPalette::Disabled, QPalette::Text).name()));
    // After buildGroup, only the zoom box holds items, so both encoder lists are empty and every
    // box, zoom included, starts disabled until LoadChoiceLists fills them.
    ApplyEnablingRule();
}

QGroupBox* TEncodingParameterGroups::buildGroup(const QString& title, const char* name,
                                                bool video) {
    auto* group = new QGroupBox(title, this);
    group->setObjectName(QLatin1String(name));
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(8);
    grid->setColumnStretch(2, 1);
    grid->setColumnMinimumWidth(2, 12);
    for (const TBoxSpec& spec : kBoxSpecs) {
        if (spec.video != video) {
            continue;
        }
        auto* combo = new QComboBox(group);
        combo->setObjectName(QLatin1String(spec.name));
        // Wide enough for the longest items the profiles offer in the desktop's font, and
        // no wider, whatever a profile lists.
        combo->addItem(QLatin1String(spec.column == 0 ? "adpcm_ima_wav" : "stereo 2 channels"));
        // AdjustToContents is set only so that sizeHint measures the sample item.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->setMinimumWidth(std::max(kBoxWidth, combo->sizeHint().width()));
        combo->clear();
        // After clearing, this policy keeps a long profile item from widening the box.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        if (spec.editable) {
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            // Completion would type characters the key filter never saw.
            combo->setCompleter(nullptr);
            // Key presses and focus changes of editable boxes reach eventFilter. List-only boxes
            // get the shared row painter instead.
            combo->installEventFilter(this);
        } else {
            UseChoiceListRows(combo);
        }
        auto* label = new QLabel(tr(spec.label), group);
        label->setBuddy(combo);
        // Grid column 2 between the two pairs stretches, keeping each pair packed together.
        const int column = spec.column * 3;
        grid->addWidget(label, spec.row, column);
        grid->addWidget(combo, spec.row, column + 1);
        m_boxes.push_back({combo, spec.keys, spec.editable, spec.typedDefault, spec.video});
        // The zoom box alone has no keys. Its three items are fixed, and the methods that load,
        // show or store profile values skip it.
        if (spec.keys == nullptr) {
            m_zoom = combo;
            combo->addItems({tr("Full screen"), tr("Letterbox"), tr("Pan and Scan")});
            combo->setCurrentIndex(0);
        }
    }
    return group;
}

// In label columns 0 and 3, takes the widest label across both grids and sets it as each grid's
// minimum for that column.
void TEncodingParameterGroups::alignColumns() {
    // The labels of both groups share their columns, so the boxes line up.
    const auto grids = findChildren<QGridLayout*>();
    for (int column : {0, 3}) {
        int width = 0;
        for (const QGridLayout* grid : grids) {
            for (int row = 0; row < grid->rowCount(); ++row) {
                if (const QLayoutItem* item = grid->itemAtPosition(row, column)) {
                    width = std::max(width, item->widget()->sizeHint().width());
                }
            }
        }
        for (QGridLayout* grid : grids) {
            grid->setColumnMinimumWidth(column, width);
        }
    }
}

// Looks a box up by the address of its keys. A copy of the keys with the same content finds
// nothing, and ApplyEnablingRule uses the result without a null check.
QComboBox* TEncodingParameterGroups::box(const TParameterKeys& keys) const {
    for (const TBox& entry : m_boxes) {
        if (entry.keys == &keys) {
            return entry.combo;
        }
    }
    return nullptr;
}

// Maps an object watched by eventFilter back to its box entry. Gives null for any other widget.
const TEncodingParameterGroups::TBox* TEncodingParameterGroups::boxOf(const QObject* widget) const {
    for (const TBox& entry : m_boxes) {
        if (entry.combo == widget) {
            return &entry;
        }
    }
    return nullptr;
}

// While m_quiet is set, eventFilter skips focus-out checks. The rollback restores m_quiet on
// return. Each keyed box gets the profile's list with nothing selected, and the rule is then
// re-applied because the list sizes decide what is enabled.
void TEncodingParameterGroups::LoadChoiceLists(int code) {
    const QScopedValueRollback quiet(m_quiet, true);
    for (const TBox& entry : m_boxes) {
        if (entry.keys == nullptr) {
            continue;
        }
        entry.combo->clear();
        for (const std::string& item : m_store.ChoiceList(code, entry.keys->List)) {
            entry.combo->addItem(QString::fromStdString(item));
        }
        entry.combo->setCurrentIndex(-1);
    }
    ApplyEnablingRule();
}

// Reads each keyed box's stored index; picture settings fall back to the profile's defined index,
// and others to 0.
void TEncodingParameterGroups::ShowStoredChoices(int code) {
    const QScopedValueRollback quiet(m_quiet, true);
    for (const TBox& entry : m_boxes) {
        if (entry.keys == nullptr) {
            continue;
        }
        // A picture setting never stored starts at the profile's own default, so a settings
        // file from before the setting existed does not show "bit rate" or "Off".
        const int index = m_store.ChoiceInt(
            code, entry.keys->Index,
            isPictureSetting(entry.keys) ? m_store.DefinitionInt(code, entry.keys->Index, 0) : 0);
        // Example: a Frame Size box with index -1 and no stored value shows "320x240" as edit
        // text. A box with an empty typedDefault and a negative index falls to select and shows
        // nothing.
        if (index < 0 && *entry.typedDefault != '\0') {
            const QString value =
                QString::fromStdString(m_store.Choice(code, entry.keys->Value, entry.typedDefault));
            if (entry.editable) {
                entry.combo->setCurrentIndex(-1);
                entry.combo->setEditText(value);
            } else {
                // A list-only box can show a stored value only as one of its items.
                entry.combo->setCurrentIndex(entry.combo->findText(value, Qt::MatchExactly));
            }
        } else {
            select(entry.combo, index);
        }
        // Lets the list show every item without scrolling. With an empty list the value stays 1.
        entry.combo->setMaxVisibleItems(std::max(1, entry.combo->count()));
    }
    // The zoom choice is stored as text, with "full" when absent. select() clears the box if
    // ZoomIndex gives an index outside the list.
    select(m_zoom, ZoomIndex(m_store.Choice(code, kParaZoom, "full")));
}

// Shows the profile's defined indices, with no typed values, and puts zoom back on its first item.
void TEncodingParameterGroups::ShowProfileDefaults(int code) {
    const QScopedValueRollback quiet(m_quiet, true);
    for (const TBox& entry : m_boxes) {
        if (entry.keys != nullptr) {
            select(entry.combo, m_store.DefinitionInt(code, entry.keys->Index, 0));
        }
    }
    m_zoom->setCurrentIndex(0);
}

// Takes a snapshot of each keyed box for ChoiceWrites. Zoom is recorded only as its index.
TShownChoices TEncodingParameterGroups::Shown() const {
    TShownChoices shown;
    for (const TBox& entry : m_boxes) {
        if (entry.keys == nullptr) {
            continue;
        }
        TShownBox& out = shown.Box(*entry.keys);
        const QComboBox* combo = entry.combo;
        out.ItemCount = combo->count();
        out.Text = combo->currentText().toStdString();
        out.Index = combo->currentIndex();
        // Example: with "800" selected and "1200" typed, where "1200" is item 3, the index becomes
        // 3. Typing "1234" gives -1, and the text "1234" is kept as the typed value.
        if (entry.editable &&
            (out.Index < 0 || combo->itemText(out.Index) != combo->currentText())) {
            // Typed text counts as its item when it is one, else as a typed value.
            out.Index =
                combo->findText(combo->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        }
    }
    shown.ZoomIndex = m_zoom->currentIndex();
    return shown;
}

// Appends the writes under the profile's section to the caller's vector. Nothing is written to
// disk here.
void TEncodingParameterGroups::StoreChoices(int code, const std::string& displayName,
                                            std::vector<TIniWrite>& writes) const {
    const std::string section = FormatSection(code);
    for (auto& [key, value] : ChoiceWrites(Shown(), displayName, m_store, code)) {
        writes.push_back({section, key, value});
    }
}

// The steps after the first only disable boxes. Each box is enabled when its group has encoders,
// then empty boxes are turned off, then the video bit rate is turned off when another quality is
// selected.
void TEncodingParameterGroups::ApplyEnablingRule() {
    const bool video = box(kVideoEncoder)->count() > 0;
    const bool audio = box(kAudioEncoder)->count() > 0;
    for (const TBox& entry : m_boxes) {
        entry.combo->setEnabled(entry.video ? video : audio);
    }
    if (box(kAudioBitRate)->count() == 0) {
        box(kAudioBitRate)->setEnabled(false);
    }
    // Boxes are found by the address of their keys, so by the named keys.
    for (const TParameterKeys* keys : {&kQuality, &kSpeed, &kDeinterlace, &kCrop}) {
        if (box(*keys)->count() == 0) {
            box(*keys)->setEnabled(false);
        }
    }
    // A rate factor leaves the bit rate to the encoder.
    const QComboBox* quality = box(kQuality);
    // With no quality selected, the video bit rate box keeps the state the earlier steps gave it.
    if (quality->count() > 0 && quality->currentIndex() >= 0 &&
        quality->currentText() != QLatin1String(kBitRateQuality)) {
        box(kVideoBitRate)->setEnabled(false);
    }
}

// Returns true to swallow the key. Any refusal beeps, and a non-numerical refusal also shows a
// warning.
bool TEncodingParameterGroups::refuseKey(const TBox& entry, const QString& typed) {
    // Only the first character typed is judged. The caller passes only non-empty text, so front()
    // is valid. FilterKey also gets the box's whole current text.
    const std::u32string keys = typed.toStdU32String();
    const TKeyVerdict verdict =
        FilterKey(*entry.editable, entry.combo->currentText().toStdString(), keys.front());
    if (verdict == TKeyVerdict::RefuseNotNumerical) {
        m_messages.Show(kNotNumericalMessage, tr("Warning").toStdString(), TMessageButtons::Ok,
                        TMessageIcon::Warning);
    }
    if (verdict != TKeyVerdict::Accept) {
        m_beep();
        return true;
    }
    return false;
}

bool TEncodingParameterGroups::checkLeaving(const TBox& entry) {
    const TLeaveCheck check =
        CheckLeavingText(*entry.editable, entry.combo->currentText().toStdString());
    // Any focus-out raised while the message is up or the text is being changed is not checked
    // again.
    const QScopedValueRollback quiet(m_quiet, true);
    switch (check.Result) {
    case TLeaveCheck::TResult::Accepted:
        break;
    case TLeaveCheck::TResult::Invalid:
        m_messages.Show(check.Message, tr("Warning").toStdString(), TMessageButtons::Ok,
                        TMessageIcon::Warning);
        // An invalid text falls back to item 1 when the list has at least two items. Otherwise the
        // text stays as typed.
        if (entry.combo->count() > 1) {
            entry.combo->setCurrentIndex(1);
        }
        break;
    case TLeaveCheck::TResult::Corrected:
        m_messages.Show(check.Message, kCorrectionCaption, TMessageButtons::Ok,
                        TMessageIcon::Warning);
        // A corrected text replaces what was typed, but still returns false, so CheckTypedValues
        // stops at this box.
        entry.combo->setEditText(QString::fromStdString(check.Corrected));
        break;
    }
    return check.Result == TLeaveCheck::TResult::Accepted;
}

// Visits enabled editable boxes that hold text, in m_boxes order. At the first one that fails, it
// focuses that box and returns false.
bool TEncodingParameterGroups::CheckTypedValues() {
    for (const TBox& entry : m_boxes) {
        if (!entry.editable || !entry.combo->isEnabled() || entry.combo->currentText().isEmpty()) {
            continue;
        }
        if (!checkLeaving(entry)) {
            entry.combo->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

// Handles only editable boxes. It returns true only to swallow a refused key; focus-outs are
// always passed on.
bool TEncodingParameterGroups::eventFilter(QObject* watched, QEvent* event) {
    const TBox* entry = boxOf(watched);
    if (entry == nullptr || !entry->editable) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        const bool shortcut =
            key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Keys that type nothing (arrows, Tab, Enter, Delete) and shortcuts such as paste pass.
        const bool typesText =
            !typed.isEmpty() && (typed.front().isPrint() || typed.front() == QChar(kBackspace));
        // refuseKey runs only for keys that type a character or backspace, and only without Ctrl,
        // Alt or Meta.
        if (typesText && !shortcut && refuseKey(*entry, typed)) {
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && !m_quiet && entry->combo->isEnabled()) {
        // Opening the box's own list or switching to another program is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Any other reason for losing focus, such as Tab or a mouse click elsewhere, runs the
        // check.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            checkLeaving(*entry);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kestrel
