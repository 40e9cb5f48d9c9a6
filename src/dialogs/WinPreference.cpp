// The preferences dialog: the snapshot folder, sizes, formats and JPEG quality, and the
// priority of conversions.
#include "WinPreference.h"

#include "app/GlobalUnit.h"
#include "app/SettingsKeys.h"
#include "common/IniFile.h"
#include "session/OutputNaming.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kestrel {
namespace {

// Gives the box an object name, which is how findChild and style sheets can reach it, since the
// pointer alone is not kept for every widget.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Same as checkBox, for push buttons: each button gets an object name it can be found by.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* result = new QPushButton(caption, parent);
    result->setObjectName(QLatin1String(name));
    return result;
}

// The quality "&Default" puts back. It is only shown in the controls; nothing is stored until
// "&Ok".
constexpr int kDefaultQuality = 20;
// The id of the "Normal" radio button, which is index 1 of the priority captions.
constexpr int kNormalPriority = 1;

} // namespace

TfrmPreference::TfrmPreference(IMessageBoxes& messages,
                               std::function<std::string(const std::string&)> chooseFolder,
                               std::function<void(const std::string&)> openFolder, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_chooseFolder(std::move(chooseFolder)),
      m_openFolder(std::move(openFolder)) {
    setObjectName(QStringLiteral("frmPreference"));
    setWindowTitle(tr("Preference"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* snapshot = new QGroupBox(tr("Snapshot"), this);
    auto* grid = new QGridLayout(snapshot);
    grid->addWidget(new QLabel(tr("Snapshot folder:"), snapshot), 0, 0);
    edtSnapDirectory = new QLineEdit(snapshot);
    edtSnapDirectory->setObjectName(QStringLiteral("edtSnapDirectory"));
    // The folder can't be typed. It changes only through "&Brows" or "&Default", so the field
    // holds a folder that was checked or the default one.
    edtSnapDirectory->setReadOnly(true);
    edtSnapDirectory->setStyleSheet(QStringLiteral("background: palette(light);"));
    grid->addWidget(edtSnapDirectory, 1, 0, 1, 3);
    QPushButton* brows = button(snapshot, "btnBrows", tr("&Brows"));
    QPushButton* open = button(snapshot, "btnOpen", tr("O&pen"));
    connect(brows, &QPushButton::clicked, this, &TfrmPreference::btnBrowsClick);
    connect(open, &QPushButton::clicked, this, &TfrmPreference::btnOpenClick);
    grid->addWidget(brows, 1, 3);
    grid->addWidget(open, 1, 4);

    grid->addWidget(new QLabel(tr("Snapshot size:"), snapshot), 2, 0);
    ckSmallSize = checkBox(snapshot, "ckSmallSize", tr("Small Size"));
    ckFullSize = checkBox(snapshot, "ckFullSize", tr("Full Size"));
    grid->addWidget(ckSmallSize, 2, 1);
    grid->addWidget(ckFullSize, 2, 2);
    grid->addWidget(new QLabel(tr("Snapshot format:"), snapshot), 3, 0);
    ckBmp = checkBox(snapshot, "ckBmp", tr("BMP"));
    ckJpg = checkBox(snapshot, "ckJpg", tr("JPG"));
    grid->addWidget(ckBmp, 3, 1);
    grid->addWidget(ckJpg, 3, 2);

    grid->addWidget(new QLabel(tr("Jpg Compression Quality:"), snapshot), 4, 0);
    spedCmp = new QSpinBox(snapshot);
    spedCmp->setObjectName(QStringLiteral("spedCmp"));
    // The spin box and the slider share the range 1 to 100, so a stored quality outside it is
    // clamped when shown. For example, 150 shows as 100, and "&Ok" then stores 100.
    spedCmp->setRange(1, 100);
    spedCmp->setToolTip(tr("The higher the value, the better the picture and the larger the "
                           "file: from 1 to 100."));
    trcCmp = new QSlider(Qt::Horizontal, snapshot);
    trcCmp->setObjectName(QStringLiteral("trcCmp"));
    trcCmp->setRange(1, 100);
    grid->addWidget(spedCmp, 4, 1);
    grid->addWidget(trcCmp, 4, 2, 1, 3);
    auto* note = new QLabel(tr("(The higher the value, the better the image quality.)"), snapshot);
    grid->addWidget(note, 5, 0, 1, 5);
    grid->setColumnStretch(2, 1);
    layout->addWidget(snapshot);

    auto* priority = new QGroupBox(tr("Work priority"), this);
    priority->setObjectName(QStringLiteral("rdGrpPriority"));
    auto* priorityRow = new QHBoxLayout(priority);
    // The button ids are the caption indexes 0 to 3. These same numbers are read from and written
    // to the settings as the priority. The group is exclusive by default, so at most one button is
    // checked.
    rdGrpPriority = new QButtonGroup(this);
    const QStringList captions{tr("Idle"), tr("Normal"), tr("Lower"), tr("Lowest")};
    for (int index = 0; index < captions.size(); ++index) {
        auto* item = new QRadioButton(captions[index], priority);
        item->setObjectName(QStringLiteral("rdPriority%1").arg(index));
        rdGrpPriority->addButton(item, index);
        priorityRow->addWidget(item, 1);
    }
    layout->addWidget(priority);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    QPushButton* defaults = button(this, "btnDefault", tr("&Default"));
    QPushButton* ok = button(this, "btnOk", tr("&Ok"));
    QPushButton* cancel = button(this, "btnCancel", tr("&Cancel"));
    connect(defaults, &QPushButton::clicked, this, &TfrmPreference::btnDefaultClick);
    connect(ok, &QPushButton::clicked, this, &TfrmPreference::btnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // clicked is emitted only for the user's own clicks, after the state has changed. The
    // setChecked calls in FormShow and btnDefaultClick therefore never run these lambdas.
    connect(ckFullSize, &QCheckBox::clicked, this, [this] { keepOneOf(ckFullSize, ckSmallSize); });
    connect(ckSmallSize, &QCheckBox::clicked, this, [this] { keepOneOf(ckSmallSize, ckFullSize); });
    connect(ckBmp, &QCheckBox::clicked, this, [this] { keepOneOf(ckBmp, ckJpg); });
    connect(ckJpg, &QCheckBox::clicked, this, [this] { keepOneOf(ckJpg, ckBmp); });
    // toggled fires only on a real change, which is why FormShow also sets the enabled state
    // itself.
    connect(ckJpg, &QCheckBox::toggled, this, [this](bool on) {
        spedCmp->setEnabled(on);
        trcCmp->setEnabled(on);
    });
    // The two-way link ends after one round, because setValue emits nothing when the value is
    // already the same.
    connect(trcCmp, &QSlider::valueChanged, spedCmp, &QSpinBox::setValue);
    connect(spedCmp, &QSpinBox::valueChanged, trcCmp, &QSlider::setValue);
}

std::string TfrmPreference::settingsFile() const {
    return GlobalObject()->SettingsFile();
}

void TfrmPreference::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmPreference::FormShow() {
    // Whatever the layout asks for, the dialog is at least 480 by 390 each time it is shown.
    resize(std::max(480, sizeHint().width()), std::max(390, sizeHint().height()));
    // If the stored folder can't be read, a warning is shown and the field keeps its earlier text.
    // The rest of the form still loads.
    try {
        edtSnapDirectory->setText(
            QString::fromStdString(GlobalObject()->ReadWritableFolder(settings::kSnapOutPutDir)));
    } catch (const std::exception& error) {
        m_messages.Show(error.what(), tr("Warning").toStdString(), TMessageButtons::Ok,
                        TMessageIcon::Warning);
    }
    const IniFile ini(settingsFile());
    // Each box as stored; a pair stored with neither on (a hand-edited file) shows its default
    // member, so "&Ok" never stores a choice that writes nothing.
    const auto showPair = [&](QCheckBox* first, const char* firstKey, QCheckBox* second,
                              const char* secondKey) {
        first->setChecked(ini.readInteger(settings::kSection, firstKey, 1) == 1);
        second->setChecked(ini.readInteger(settings::kSection, secondKey, 1) == 1);
        if (!first->isChecked() && !second->isChecked()) {
            first->setChecked(true);
        }
    };
    showPair(ckFullSize, settings::kSnapFullSize, ckSmallSize, settings::kSnapSmallSize);
    showPair(ckBmp, settings::kSnapBmp, ckJpg, settings::kSnapJpg);
    // This reads the stored JPG flag again rather than the box. If both formats are stored off,
    // ckBmp is forced on and this reads 0, so the quality controls are disabled, which matches the
    // box.
    const bool jpg = ini.readInteger(settings::kSection, settings::kSnapJpg, 1) == 1;
    spedCmp->setEnabled(jpg);
    trcCmp->setEnabled(jpg);
    const int quality =
        ini.readInteger(settings::kSection, settings::kJpgCmp, settings::kJpgCmpDefault);
    spedCmp->setValue(quality);
    trcCmp->setValue(quality);
    const int priority =
        ini.readInteger(settings::kSection, settings::kPriority, settings::kPriorityDefault);
    // button returns null for an id outside 0 to 3. An exclusive group won't let its checked
    // button be turned off, so exclusivity is lifted for a moment to show no choice at all.
    if (QAbstractButton* item = rdGrpPriority->button(priority)) {
        item->setChecked(true);
    } else if (QAbstractButton* checked = rdGrpPriority->checkedButton()) {
        rdGrpPriority->setExclusive(false);
        checked->setChecked(false);
        rdGrpPriority->setExclusive(true);
    }
}

// Example: Full Size is ticked and Small Size is not. The user unticks Full Size, both are now
// off, so Full Size is ticked again.
void TfrmPreference::keepOneOf(QCheckBox* clicked, QCheckBox* partner) {
    if (!clicked->isChecked() && !partner->isChecked()) {
        clicked->setChecked(true);
    }
}

void TfrmPreference::btnBrowsClick() {
    const std::string shown = edtSnapDirectory->text().toStdString();
    // The chooser starts at the folder being shown. When it returns no folder the field is left
    // alone; otherwise the folder is stored at once and shown.
    if (const auto folder = StoreChosenFolder(settingsFile(), settings::kSnapOutPutDir,
                                              m_chooseFolder(shown), shown, m_messages)) {
        edtSnapDirectory->setText(QString::fromStdString(*folder));
    }
}

void TfrmPreference::btnOpenClick() {
    // Opens the folder stored in the settings, not the field's text, and falls back to the default
    // folder when the key is missing. It does this only when the field holds more than two
    // characters.
    if (edtSnapDirectory->text().size() > 2) {
        m_openFolder(IniFile(settingsFile())
                         .readString(settings::kSection, settings::kSnapOutPutDir,
                                     TGlobalObject::DefaultFolder()));
    }
}

// Only the controls change; the settings file is untouched until "&Ok". spedCmp's new value
// reaches the slider through the valueChanged link.
void TfrmPreference::btnDefaultClick() {
    edtSnapDirectory->setText(QString::fromStdString(TGlobalObject::DefaultFolder()));
    ckBmp->setChecked(true);
    ckJpg->setChecked(false);
    ckFullSize->setChecked(true);
    ckSmallSize->setChecked(false);
    rdGrpPriority->button(kNormalPriority)->setChecked(true);
    spedCmp->setValue(kDefaultQuality);
}

void TfrmPreference::btnOkClick() {
    IniFile ini(settingsFile());
    // An empty field stores the default folder, so the key is never written empty.
    const std::string folder = edtSnapDirectory->text().toStdString();
    try {
        ini.writeString(settings::kSection, settings::kSnapOutPutDir,
                        folder.empty() ? TGlobalObject::DefaultFolder() : folder);
        ini.writeInteger(settings::kSection, settings::kSnapBmp, ckBmp->isChecked() ? 1 : 0);
        ini.writeInteger(settings::kSection, settings::kSnapJpg, ckJpg->isChecked() ? 1 : 0);
        ini.writeInteger(settings::kSection, settings::kSnapFullSize,
                         ckFullSize->isChecked() ? 1 : 0);
        ini.writeInteger(settings::kSection, settings::kSnapSmallSize,
                         ckSmallSize->isChecked() ? 1 : 0);
        // Takes in text still being typed in the spin box, so a value entered without Enter or a
        // focus change is the one saved.
        spedCmp->interpretText();
        if (spedCmp->value() > 0) {
            ini.writeInteger(settings::kSection, settings::kJpgCmp, spedCmp->value());
        }
        // checkedId is -1 when no priority button is checked, which happens after FormShow met an
        // unknown stored id.
        ini.writeInteger(settings::kSection, settings::kPriority, rdGrpPriority->checkedId());
    } catch (const std::exception& error) {
        m_messages.Show(error.what(), tr("Warning").toStdString(), TMessageButtons::Ok,
                        TMessageIcon::Warning);
        return;
    }
    accept();
}

} // namespace kestrel
