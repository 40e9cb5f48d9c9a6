// The profile settings dialog: its own profile selector, the encoding parameter groups and the
// Default, Ok and Cancel buttons.
#include "WinSettings.h"

#include "GlobalUnit.h"
#include "KestrelApplication.h"
#include "SettingsKeys.h"
#include "WinMain.h"
#include "common/IniFile.h"
#include "common/NumberText.h"
#include "session/ProfileEncoders.h"
#include "profiles/Catalogue.h"
#include "ui/EncodingParameterGroups.h"
#include "ui/ProfileListBox.h"
#include "ui/ProfileSelectorEvents.h"
#include "ui/Skins.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrel {
namespace {

// The starting size; FormShow grows it when the desktop's fonts need more room.
constexpr int kWidth = 475;
constexpr int kHeight = 370;
// Pixel cap on the profile list's height.
constexpr int kListMaxHeight = 247;

// Read from the global object on each call rather than kept.
const std::string& settingsFile() {
    return GlobalObject()->SettingsFile();
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* result = new QPushButton(caption, parent);
    result->setObjectName(QLatin1String(name));
    result->setMinimumSize(80, 27);
    // Auto-default off, so Enter reaches only the one button set as default.
    result->setAutoDefault(false);
    return result;
}

} // namespace

// An empty beep function falls back to QApplication::beep for the groups.
TfrmSettings::TfrmSettings(TfrmMain& owner, IMessageBoxes& messages, std::function<void()> beep)
    : QDialog(&owner), m_owner(owner), m_messages(messages) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(tr("Settings"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 10);
    layout->setSpacing(8);

    auto* selector = new QHBoxLayout;
    selector->setContentsMargins(20, 0, 0, 0);
    auto* formatLabel = new QLabel(tr("Output Format:"), this);
    selector->addWidget(formatLabel);
    // edt1 is a read-only memo with the current profile's name; its presses reach the event
    // filter, which opens or closes lst1.
    edt1 = new QLineEdit(this);
    formatLabel->setBuddy(edt1);
    edt1->setObjectName(QStringLiteral("edt1"));
    edt1->setReadOnly(true);
    edt1->setMinimumWidth(260);
    // The right margin of 20 keeps the text clear of imgbtn1, a 17-pixel child of edt1.
    edt1->setTextMargins(4, 2, 20, 0);
    edt1->setStyleSheet(QStringLiteral("background: rgb(246, 248, 248);"));
    edt1->installEventFilter(this);
    // Reached by Tab for its keys; a press on it opens the list instead of taking the focus.
    edt1->setFocusPolicy(Qt::TabFocus);
    imgbtn1 = new QToolButton(edt1);
    imgbtn1->setObjectName(QStringLiteral("imgbtn1"));
    imgbtn1->setArrowType(Qt::DownArrow);
    imgbtn1->setAutoRaise(true);
    imgbtn1->setFixedSize(17, 18);
    // The arrow never takes the focus from the memo or the list.
    imgbtn1->setFocusPolicy(Qt::NoFocus);
    imgbtn1->setCursor(Qt::ArrowCursor);
    connect(imgbtn1, &QToolButton::clicked, this, &TfrmSettings::imgbtn1Click);
    selector->addWidget(edt1, 1);
    layout->addLayout(selector);

    // Shown only for a profile that copies streams, by showProfileKind.
    lblCopiesStreams = new QLabel(
        tr("This profile copies the original video, audio and subtitle streams without "
           "re-encoding, so it has nothing to set. Crop, zoom, effects and watermarks cannot "
           "apply to its rows."),
        this);
    lblCopiesStreams->setObjectName(QStringLiteral("lblCopiesStreams"));
    lblCopiesStreams->setWordWrap(true);
    lblCopiesStreams->hide();
    layout->addWidget(lblCopiesStreams);

    // The groups keep their own profile store, built from the format and settings files here.
    m_groups = new TEncodingParameterGroups(
        TProfileStore(GlobalObject()->FormatFile(), settingsFile()), messages,
        beep ? std::move(beep) : [] { QApplication::beep(); }, this);
    layout->addWidget(m_groups, 1);

    // The hidden output-format list the main window has too; it takes no part in choosing.
    auto* hidden = new QComboBox(this);
    hidden->setObjectName(QStringLiteral("cbOutputFormat"));
    hidden->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnDefault = button(this, "btnDefault", tr("&Default"));
    btnOk = button(this, "btnOk", tr("&Ok"));
    btnCancel = button(this, "btnCancel", tr("&Cancel"));
    // Enter in a box confirms the dialog; OK checks what was typed.
    btnOk->setDefault(true);
    // A click on Cancel drops what was typed, so it is no reason to check the box left.
    btnCancel->setFocusPolicy(Qt::TabFocus);
    connect(btnDefault, &QPushButton::clicked, this, &TfrmSettings::btnDefaultClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmSettings::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSettings::btnCancelClick);
    buttons->addWidget(btnDefault);
    buttons->addSpacing(16);
    buttons->addWidget(btnOk);
    buttons->addSpacing(16);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // lst1 is a child of the dialog outside the layouts, so ResizeProfileList can place it over
    // the groups; it shares m_profiles with the memo.
    lst1 = new TProfileListBox(m_profiles, this);
    lst1->hide();
    connect(lst1, &TProfileListBox::rowPressed, this, &TfrmSettings::lst1MouseDown);
    connect(lst1, &TProfileListBox::rowDoubleClicked, this, &TfrmSettings::lst1DblClick);
    connect(lst1, &TProfileListBox::closeRequested, this, [this] {
        HideProfileList();
        edt1->setFocus();
    });
    // An application-wide filter, so presses anywhere pass through FilterProfileSelectorEvent; the
    // destructor removes it.
    qApp->installEventFilter(this);
}

TfrmSettings::~TfrmSettings() {
    qApp->removeEventFilter(this);
}

void TfrmSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

// Runs on each showing by the program: skin, size, place, then the profile and its stored choices
// are loaded again.
void TfrmSettings::FormShow() {
    setStyleSheet(SkinStyleSheet(m_owner.CurrentSkin()));
    // The given size, unless the desktop's fonts need more room.
    resize(std::max(kWidth, sizeHint().width()), std::max(kHeight, sizeHint().height()));
    const QRect owner = m_owner.frameGeometry();
    // Centred on the owner's frame: with an owner centre at (600, 400) and a 475 by 370 dialog,
    // the top left lands at (363, 215).
    move(owner.center() - QPoint(width() / 2, height() / 2));

    // The list is refilled from the settings file each showing, so changes stored elsewhere
    // appear.
    m_profiles.FillProfileList(settingsFile());
    lst1->hide();
    edt1->setText(QString::fromStdString(m_profiles.CurrentFormatName()));
    const IniFile ini(settingsFile());
    const std::string stored =
        ini.readString(settings::kSection, settings::kFormatCode, settings::kFormatCodeDefault);
    // A hand-edited file may hold anything there.
    const std::string code = IsInteger(stored) ? stored : settings::kFormatCodeDefault;
    // The stored name and a code known to be an integer become current before the groups load
    // anything.
    m_profiles.SetCurrent(
        ini.readString(settings::kSection, settings::kFormatName, settings::kFormatNameDefault),
        code);
    m_groups->LoadChoiceLists(currentCode());
    // The lists come first so the stored choices have entries to select.
    m_groups->ShowStoredChoices(currentCode());
    showProfileKind();
    // The dialog opens on its first parameter box, not on the selector.
    if (focusWidget() == nullptr || focusWidget() == edt1) {
        // Walks the focus chain from m_groups to the first enabled, tab-reachable widget inside
        // it; the walk stops on returning to m_groups or the dialog, so a group with none cannot
        // loop.
        for (QWidget* next = m_groups->nextInFocusChain(); next != m_groups && next != this;
             next = next->nextInFocusChain()) {
            if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() &&
                m_groups->isAncestorOf(next)) {
                next->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

int TfrmSettings::currentCode() const {
    // A code that does not parse counts as 1.
    return ParseInt32(m_profiles.CurrentFormatCode()).value_or(1);
}

void TfrmSettings::btnOkClick() {
    // A failed check keeps the dialog open with nothing written.
    if (!m_groups->CheckTypedValues()) {
        return;
    }
    const std::string& name = m_profiles.CurrentFormatName();
    // All writes are gathered first (group choices, category states, name and code) and go to the
    // file in one writeAll call.
    std::vector<TIniWrite> writes;
    m_groups->StoreChoices(currentCode(), name, writes);
    const std::vector<TIniWrite> categories = m_profiles.CategoryStates();
    writes.insert(writes.end(), categories.begin(), categories.end());
    writes.push_back({settings::kSection, settings::kFormatName, name});
    writes.push_back({settings::kSection, settings::kFormatCode, m_profiles.CurrentFormatCode()});
    try {
        IniFile(settingsFile()).writeAll(writes);
    } catch (const std::exception& error) {
        // A failed write is reported and the dialog stays open; the main window's list is not
        // refilled.
        AppException(error, m_messages);
        return;
    }
    // The main window refills only after a successful write, so it reads the values just stored.
    m_owner.FillProfileList();
    accept();
}

void TfrmSettings::btnCancelClick() {
    reject();
}

void TfrmSettings::btnDefaultClick() {
    // Only fills the boxes with the profile's defaults; nothing is stored until OK.
    m_groups->ShowProfileDefaults(currentCode());
}

void TfrmSettings::ResizeProfileList() {
    // Below the cap one spare row is added: with rows of 20 pixels, 10 rows give 200 + 20 = 220;
    // 13 rows give 260, which is cut to 247.
    const int rows = static_cast<int>(m_profiles.Rows().size());
    const int rowHeight = TProfileListModel::kItemHeight;
    const int height =
        rows * rowHeight > kListMaxHeight ? kListMaxHeight : rows * rowHeight + rowHeight;
    // Opens downward over the parameter groups.
    const QPoint memo = edt1->mapTo(this, QPoint(0, edt1->height() - 1));
    lst1->setGeometry(memo.x(), memo.y(), edt1->width(), height);
}

void TfrmSettings::openProfileList(bool resize) {
    // The current profile's row is selected each time the list opens.
    m_profiles.SelectRow(m_profiles.FindRow(m_profiles.CurrentFormatName()));
    const TProfileStore store(GlobalObject()->FormatFile(), settingsFile());
    // Unavailable profiles are worked out afresh from a new store at every opening.
    lst1->SetUnavailable(UnavailableProfiles(store));
    if (resize) {
        ResizeProfileList();
    }
    lst1->show();
    lst1->raise();
    lst1->setFocus();
    lst1->Refresh();
}

// A press on the memo toggles the list: it hides an open list, or opens a closed one with its size
// worked out again.
void TfrmSettings::edt1Click() {
    if (lst1->isVisible()) {
        HideProfileList();
        return;
    }
    openProfileList(true);
}

void TfrmSettings::imgbtn1Click() {
    edt1Click();
}

// A double click only opens a hidden list, keeping the size it had.
void TfrmSettings::edt1DblClick() {
    if (!lst1->isVisible()) {
        openProfileList(false);
    }
}

void TfrmSettings::lst1MouseDown(int row, int x) {
    // The pick is made in the list model without storing it; only OK writes the profile to the
    // settings file.
    switch (m_profiles.PickWithoutStoring(row, x)) {
    case TProfileListModel::TClick::Picked: {
        if (lst1->hasFocus()) {
            edt1->setFocus(); // a pick by keyboard leaves the keyboard on the memo
        }
        HideProfileList();
        const QString name = QString::fromStdString(m_profiles.CurrentFormatName());
        if (edt1->text() != name) {
            edt1->setText(name);
            // edt1Change is called directly; nothing in the constructor links it to edt1's text,
            // and it runs only when the name really changed.
            edt1Change();
        }
        const TProfileStore store(GlobalObject()->FormatFile(), settingsFile());
        // The missing-encoder warning comes after every pick, even of the same profile; the pick
        // stands either way.
        if (const auto missing = MissingEncoderMessage(store, currentCode())) {
            m_messages.Show(*missing, "Warning", TMessageButtons::Ok, TMessageIcon::Warning);
        }
        break;
    }
    case TProfileListModel::TClick::Toggled:
        // The list's rows may have changed, so its height is worked out again.
        ResizeProfileList();
        lst1->Refresh();
        break;
    case TProfileListModel::TClick::Nothing:
        break;
    }
}

void TfrmSettings::lst1DblClick(int row) {
    // DoubleClick returns true when the rows change; only then is the list resized and redrawn.
    if (m_profiles.DoubleClick(row)) {
        ResizeProfileList();
        lst1->Refresh();
    }
}

void TfrmSettings::edt1Change() {
    m_groups->LoadChoiceLists(currentCode());
    // The stored choices with their typed values: a value typed earlier must show, or OK
    // would store the empty text in its place.
    m_groups->ShowStoredChoices(currentCode());
    // A profile change can switch between copying and encoding, so the note and enabled state
    // follow.
    showProfileKind();
}

void TfrmSettings::showProfileKind() {
    // For a copying profile the groups and Default are disabled, but OK stays enabled and still
    // stores the choices.
    const bool copies = CopiesStreams(currentCode());
    lblCopiesStreams->setVisible(copies);
    m_groups->setEnabled(!copies);
    btnDefault->setEnabled(!copies);
    // The note takes its room at once, not only at the next layout pass.
    layout()->activate();
    // Height grows to fit the note but never shrinks; the width is kept.
    resize(width(), std::max(height(), sizeHint().height()));
}

void TfrmSettings::HideProfileList() {
    lst1->hide();
}

bool TfrmSettings::eventFilter(QObject* watched, QEvent* event) {
    // The selector's widgets and actions are gathered on every event, and the shared selector
    // logic decides whether it handles the event.
    TProfileSelectorParts parts;
    parts.List = lst1;
    parts.Memo = edt1;
    parts.DropButton = imgbtn1;
    parts.HideList = [this] { HideProfileList(); };
    parts.MemoClick = [this] { edt1Click(); };
    parts.MemoDoubleClick = [this] { edt1DblClick(); };
    // Opens only a hidden list, always working out its size again.
    parts.OpenList = [this] {
        if (!lst1->isVisible()) {
            openProfileList(true);
        }
    };
    // Events the selector does not take go on to QDialog's own filter.
    return FilterProfileSelectorEvent(parts, watched, event) ||
           QDialog::eventFilter(watched, event);
}

} // namespace kestrel
