// The main window's DVD handlers: the "&Add DVD" menu, opening a root, the title rows and the
// DVD controls.
#include "WinMain.h"

#include "BatchRun.h"
#include "DVDOpening.h"
#include "Platform.h"
#include "session/DVDTitles.h"
#include "session/RowSource.h"
#include "ui/ChoiceListDelegate.h"
#include "ui/CoreTexts.h"
#include "ui/QtMessageBoxes.h"
#include "ui/SourceList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

namespace kestrel {
namespace {

QToolButton* arrowButton(QWidget* parent, const char* name, Qt::ArrowType arrow) {
    auto* result = new QToolButton(parent);
    result->setObjectName(QLatin1String(name));
    result->setArrowType(arrow);
    result->setFixedSize(18, 18);
    return result;
}

QLineEdit* chapterField(QWidget* parent, const char* name) {
    auto* result = new QLineEdit(parent);
    result->setObjectName(QLatin1String(name));
    result->setReadOnly(true);
    result->setAlignment(Qt::AlignCenter);
    result->setFixedWidth(40);
    return result;
}

// The lists' own items in the user's language; stream items are the disc's.
QString itemText(const std::string& item) {
    // The two fixed items are matched exactly and shown translated; for example
    // kAllAudioTracksItem appears as "All audio tracks" in the user's language.
    if (item == kAllAudioTracksItem) {
        return TfrmMain::tr("All audio tracks");
    }
    if (item == kAllSubtitlesItem) {
        return TfrmMain::tr("All subtitles, as tracks");
    }
    // A chosen set arrives as English text such as "2 of 5 tracks". The pattern pulls out both
    // numbers so the translated pattern gets them as %1 and %2. It is static, so it is compiled
    // once and reused on every call.
    static const QRegularExpression set(QStringLiteral("^(\\d+) of (\\d+) tracks$"));
    if (const QRegularExpressionMatch match = set.match(QString::fromStdString(item));
        match.hasMatch()) {
        return TfrmMain::tr("%1 of %2 tracks").arg(match.captured(1), match.captured(2));
    }
    // Any other item, such as a disc stream's own name, goes through CoreText.
    return CoreText(item);
}

// Refilled only when the items differ: a choice can add or remove the item of a chosen set,
// and a list cleared under the user's pick would lose it.
void fillList(QComboBox* box, const std::vector<std::string>& items) {
    // The comparison is made on the texts as shown, after itemText, because that is what the box
    // holds.
    QStringList texts;
    for (const std::string& item : items) {
        texts.push_back(itemText(item));
    }
    QStringList shown;
    for (int i = 0; i < box->count(); ++i) {
        shown.push_back(box->itemText(i));
    }
    // QStringList equality compares element by element, so a change of order or of any one text
    // refills the list. An equal list leaves the box and its current index untouched.
    if (texts != shown) {
        // Clearing a non-empty QComboBox emits currentIndexChanged. showTrackChoices sets
        // m_showingChoices around this call, so the change handlers ignore the signals raised
        // while the list refills.
        box->clear();
        box->addItems(texts);
    }
}

} // namespace

// The grid has four rows. Row 0 holds the audio and subtitle lists, and row 1 the chapter range
// with its arrows and a second Start button. Row 2 holds the tracks button and the split checkbox,
// and row 3 the track note. The group starts disabled, and lvFilesClick enables it once a title
// row exists.
QWidget* TfrmMain::buildDVDGroup(QWidget* parent) {
    suiGroupBox3 = new QGroupBox(tr("DVD"), parent);
    suiGroupBox3->setObjectName(QStringLiteral("suiGroupBox3"));
    auto* grid = new QGridLayout(suiGroupBox3);
    cmbAudioLanguage = new QComboBox(suiGroupBox3);
    cmbAudioLanguage->setObjectName(QStringLiteral("cmbAudioLanguage"));
    UseChoiceListRows(cmbAudioLanguage);
    cmbSubtitle = new QComboBox(suiGroupBox3);
    cmbSubtitle->setObjectName(QStringLiteral("cmbSubtitle"));
    UseChoiceListRows(cmbSubtitle);
    // Both handlers write the pick into the selected row's record. They act only when
    // m_showingChoices is false, which is the case outside showTrackChoices.
    connect(cmbAudioLanguage, &QComboBox::currentIndexChanged, this,
            &TfrmMain::cmbAudioLanguageChange);
    connect(cmbSubtitle, &QComboBox::currentIndexChanged, this, &TfrmMain::cmbSubtitleChange);
    // Each control is named for what it sets, not for the group it sits in.
    const auto labelled = [this](const QString& caption, QWidget* control, const QString& name) {
        // The buddy link lets the label's mnemonic move focus to its control, and the control gets
        // its accessible name in the same step.
        auto* label = new QLabel(caption, suiGroupBox3);
        label->setBuddy(control);
        control->setAccessibleName(name);
        return label;
    };
    // Labels sit in columns 0 and 2 and controls in columns 1 and 3. Only the control columns
    // stretch, through setColumnStretch further down.
    grid->addWidget(labelled(tr("Audio:"), cmbAudioLanguage, tr("Audio track")), 0, 0);
    grid->addWidget(cmbAudioLanguage, 0, 1);
    grid->addWidget(labelled(tr("Subtitle:"), cmbSubtitle, tr("Subtitle")), 0, 2);
    grid->addWidget(cmbSubtitle, 0, 3);

    // The fields are read-only. lvFilesClick and stepChapters are the only writers, and they copy
    // ChapterFrom and ChapterTo from the selected record.
    edtFrom = chapterField(suiGroupBox3, "edtFrom");
    edtTo = chapterField(suiGroupBox3, "edtTo");
    // Each field sits with its two arrows in a row with tight spacing. The trailing stretch keeps
    // them together at the left of the cell rather than spread across it.
    const auto chapterRow = [this](QLineEdit* field, QToolButton* up, QToolButton* down) {
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        row->addWidget(field);
        row->addWidget(up);
        row->addWidget(down);
        row->addStretch(1);
        return row;
    };
    // The up and down pair steps the first chapter and the up1 and down1 pair steps the last. Each
    // button's handler passes one TChapterStep value to stepChapters.
    QToolButton* up = arrowButton(suiGroupBox3, "btnUp", Qt::UpArrow);
    QToolButton* down = arrowButton(suiGroupBox3, "btnDown", Qt::DownArrow);
    QToolButton* up1 = arrowButton(suiGroupBox3, "btnUp1", Qt::UpArrow);
    QToolButton* down1 = arrowButton(suiGroupBox3, "btnDown1", Qt::DownArrow);
    connect(up, &QToolButton::clicked, this, &TfrmMain::btnUpClick);
    connect(down, &QToolButton::clicked, this, &TfrmMain::btnDownClick);
    connect(up1, &QToolButton::clicked, this, &TfrmMain::btnUp1Click);
    connect(down1, &QToolButton::clicked, this, &TfrmMain::btnDown1Click);
    up->setAccessibleName(tr("First chapter up"));
    down->setAccessibleName(tr("First chapter down"));
    up1->setAccessibleName(tr("Last chapter up"));
    down1->setAccessibleName(tr("Last chapter down"));
    grid->addWidget(labelled(tr("Rip Chapter from: "), edtFrom, tr("First chapter")), 1, 0);
    grid->addLayout(chapterRow(edtFrom, up, down), 1, 1);
    grid->addWidget(labelled(tr("to"), edtTo, tr("Last chapter")), 1, 2);
    grid->addLayout(chapterRow(edtTo, up1, down1), 1, 3);
    // This second Start button calls the same btnStartClick. setRunning looks it up by the object
    // name btnStartBelow to enable or disable it.
    auto* startBelow = new QPushButton(tr("Start"), suiGroupBox3);
    startBelow->setObjectName(QStringLiteral("btnStartBelow"));
    startBelow->setAccessibleName(tr("Start converting"));
    connect(startBelow, &QPushButton::clicked, this, &TfrmMain::btnStartClick);
    grid->addWidget(startBelow, 1, 4);
    auto* tracks = new QHBoxLayout;
    btnTracks = new QPushButton(tr("Choose tracks..."), suiGroupBox3);
    btnTracks->setObjectName(QStringLiteral("btnTracks"));
    connect(btnTracks, &QPushButton::clicked, this, &TfrmMain::ChooseTracks1Click);
    tracks->addWidget(btnTracks);
    ckSplitChapters = new QCheckBox(tr("Split into chapters"), suiGroupBox3);
    ckSplitChapters->setObjectName(QStringLiteral("ckSplitChapters"));
    connect(ckSplitChapters, &QCheckBox::toggled, this, &TfrmMain::ckSplitChaptersClick);
    tracks->addSpacing(12);
    tracks->addWidget(ckSplitChapters);
    tracks->addStretch(1);
    // The tracks row spans all five grid columns, so it is not squeezed into the label column.
    grid->addLayout(tracks, 2, 0, 1, 5);
    // What the selected row keeps in the current profile's container.
    lblTracks = new QLabel(suiGroupBox3);
    lblTracks->setObjectName(QStringLiteral("lblTracks"));
    lblTracks->setWordWrap(true);
    // Room for a note of two lines, so the list above does not jump as notes change.
    lblTracks->setMinimumHeight(2 * lblTracks->fontMetrics().lineSpacing());
    grid->addWidget(lblTracks, 3, 0, 1, 5);
    // The label columns keep their natural width, and any extra space goes to the lists and
    // chapter rows.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // lvFilesClick sets the enabled state from hasTitleRows on every call.
    suiGroupBox3->setEnabled(false);
    return suiGroupBox3;
}

void TfrmMain::buildDVDMenu() {
    // A service that is already set is kept. Only empty ones get these defaults.
    if (!m_services.ListDrives) {
        m_services.ListDrives = [] { return ListOpticalDrives(); };
    }
    if (!m_services.ChooseDVD) {
        m_services.ChooseDVD = [this] {
            // QFileDialog returns an empty string on cancel, and AddDVDFolder1Click treats that as
            // no choice. The filter admits VIDEO_TS.IFO in either case, or an ISO image.
            return QFileDialog::getOpenFileName(
                       this, tr("Open a DVD folder or image"), QString(),
                       tr("DVD folders and images (VIDEO_TS.IFO video_ts.ifo *.iso *.ISO);;"
                          "All files (*)"))
                .toStdString();
        };
    }
    suiPopupMenuAddDVD = new QMenu(this);
    suiPopupMenuAddDVD->setObjectName(QStringLiteral("suiPopupMenuAddDVD"));
    // The submenu is left empty here. fillDriveMenu rebuilds it each time BtnAddDVDClick opens the
    // popup.
    m_driveMenu = suiPopupMenuAddDVD->addMenu(tr("Add DVD Driver"));
    m_driveMenu->setObjectName(QStringLiteral("AddDVDDriver1"));
    QAction* ifo = suiPopupMenuAddDVD->addAction(tr("Add IFO Files"));
    ifo->setObjectName(QStringLiteral("AddIFOFiles1"));
    ifo->setVisible(false);
    QAction* folder = suiPopupMenuAddDVD->addAction(tr("Add DVD Folder or Image..."));
    folder->setObjectName(QStringLiteral("AddDVDFolder1"));
    connect(folder, &QAction::triggered, this, &TfrmMain::AddDVDFolder1Click);
}

void TfrmMain::fillDriveMenu() {
    // The old entries are dropped first, so a drive that has gone away does not linger in the
    // menu.
    m_driveMenu->clear();
    const std::vector<TOpticalDrive> drives = m_services.ListDrives();
    if (drives.empty()) {
        // With no drives, a single disabled entry tells the user so instead of showing an empty
        // submenu.
        m_driveMenu->addAction(tr("No DVD drive found"))->setEnabled(false);
    }
    for (const TOpticalDrive& drive : drives) {
        QString caption = QString::fromStdString(DriveCaption(drive));
        // A single '&' in a menu caption marks a mnemonic, so each one is doubled to show
        // literally. For example, "R&D" is turned into "R&&D" and displays as "R&D".
        QAction* entry = m_driveMenu->addAction(caption.replace('&', QStringLiteral("&&")));
        // Each entry captures its own device string by value, so it still opens that drive after
        // the drives vector has gone out of scope.
        connect(entry, &QAction::triggered, this,
                [this, device = drive.Device] { SubMOpenDriverClick(device); });
    }
}

void TfrmMain::BtnAddDVDClick() {
    // Drives come and go and discs change, so the entries are read each time the menu opens.
    fillDriveMenu();
    // The button is found by its object name. Its bottom-left corner, mapped to screen
    // coordinates, places the popup just below it.
    const auto* button = findChild<QPushButton*>(QStringLiteral("BtnAddDVD"));
    suiPopupMenuAddDVD->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void TfrmMain::SubMOpenDriverClick(const std::string& device) {
    // A drive's device string is opened as a root in the same way as a folder or image path.
    OpenDVDRoot(device);
}

void TfrmMain::AddDVDFolder1Click() {
    const std::string chosen = m_services.ChooseDVD();
    // An empty result means the dialog was cancelled.
    if (chosen.empty()) {
        return;
    }
    const QFileInfo file(QString::fromStdString(chosen));
    // A folder's VIDEO_TS.IFO stands for the folder.
    const bool ifo =
        file.fileName().compare(QLatin1String("VIDEO_TS.IFO"), Qt::CaseInsensitive) == 0;
    // For example, choosing /media/disc/VIDEO_TS/VIDEO_TS.IFO opens /media/disc/VIDEO_TS. Any
    // other file, such as an ISO, is passed through exactly as chosen.
    OpenDVDRoot(ifo ? file.absolutePath().toStdString() : chosen);
}

void TfrmMain::OpenDVDRoot(const std::string& root) {
    // Opening a root replaces every row, and a running batch refers to its rows, so the request is
    // refused with a warning.
    if (m_run->Running()) {
        ShowText(messages(), tr("The list cannot change while a batch runs."), tr("Warning"));
        return;
    }
    const TDVDListing listing = ListDVDTitles(root, LibraryFolder());
    // Notices are shown before the empty check, so even a root with no titles tells the user why
    // nothing changed.
    for (const TDVDNotice& notice : listing.Notices) {
        messages().Show(notice.Text, notice.Caption, TMessageButtons::Ok, notice.Icon);
    }
    // The user's rows stay until the new root has something to show instead.
    if (listing.Titles.empty()) {
        return;
    }
    // The engine's task list, the rows and the root are replaced only after the listing produced
    // titles.
    CCAVC->ClearTasks();
    lvFiles->clear();
    m_dvdRoot = root;
    // The six DVD columns must be in place before AddRow fills them.
    setDVDColumns();
    // New rows keep what the profile keeps by default, as far as its container holds it.
    const int code = currentProfileCode();
    const TTrackCapacity capacity = trackLimits().Capacity;
    std::vector<TDVDTitleInfo> titles;
    for (const TListedTitle& title : listing.Titles) {
        const TTitleRowTexts texts = TitleRowTexts(title.Info);
        std::string dropped;
        // FitTracks cuts the new record's audio and subtitle picks down to the container's
        // capacity. The default pick depends on whether the current profile keeps all tracks.
        const TlvFilesRecord record =
            FitTracks(NewTitleRecord(title.Info, title.Index, KeepsAllTracksByDefault(code)),
                      capacity.AudioTracks, capacity.SubtitleTracks, dropped);
        // titles is kept in listing order, so the index MainFeature returns also indexes
        // listing.Titles.
        titles.push_back(title.Info);
        // Five texts fill the Duration, Trim Length, Frame Size, Video Format and Progress
        // columns, and Progress starts empty.
        lvFiles->AddRow(record, CoreText(TitleCaption(title.Index)),
                        {QString::fromStdString(texts.Duration),
                         QString::fromStdString(TrimLengthText(record)),
                         QString::fromStdString(texts.FrameSize),
                         QString::fromStdString(texts.VideoFormat), QString()});
    }
    // The disc's main feature is the row the user most likely came for; it is marked when
    // there are others to tell it from.
    const int feature = MainFeature(titles);
    // feature is a position in listing order, while m_mainTitle stores the disc's title index. For
    // example, with titles indexed 1, 3 and 4 and feature 1, m_mainTitle becomes 3. With a single
    // title it is -1 and nothing is marked.
    m_mainTitle = titles.size() > 1 ? listing.Titles[static_cast<std::size_t>(feature)].Index : -1;
    refreshTrackNotes();
    lvFiles->SelectRow(feature);
    // lvFilesClick is called directly so the group is enabled and shows the selected title's
    // lists, chapters and caption.
    lvFilesClick();
    // Passing false enables Remove, Clear and Start now that there are rows.
    setRunning(false);
}

bool TfrmMain::hasTitleRows() const {
    // This is a linear scan that returns at the first title row. OpenDVDRoot clears all rows
    // before adding titles, and AddFiles clears title rows before adding a file.
    for (int row = 0; row < lvFiles->RowCount(); ++row) {
        if (IsDVDTitleRow(lvFiles->Record(row))) {
            return true;
        }
    }
    return false;
}

void TfrmMain::setDVDColumns() {
    // The widths array below holds six entries, one per column, so it must change together with
    // the column count.
    lvFiles->setColumnCount(6);
    lvFiles->setHeaderLabels({tr("Source"), tr("Duration"), tr("Trim Length"), tr("Frame Size"),
                              tr("Video Format"), tr("Progress")});
    const int widths[] = {120, 70, 70, 70, 100, 55};
    const QFontMetrics metrics(lvFiles->header()->font());
    for (int column = 0; column < 6; ++column) {
        // Never narrower than the caption in this desktop's font.
        const int caption = metrics.horizontalAdvance(lvFiles->headerItem()->text(column)) + 16;
        lvFiles->setColumnWidth(column, std::max(widths[column], caption));
    }
}

void TfrmMain::lvFilesClick() {
    // The group's enabled state follows whether any title rows exist, and it is updated even when
    // no row is selected.
    suiGroupBox3->setEnabled(hasTitleRows());
    const int row = lvFiles->SelectedRow();
    if (row < 0) {
        return;
    }
    // The lists are filled first, then the chapter fields and the group title follow the same row.
    showTrackChoices(row);
    const TlvFilesRecord& record = lvFiles->Record(row);
    edtFrom->setText(QString::number(record.ChapterFrom));
    edtTo->setText(QString::number(record.ChapterTo));
    suiGroupBox3->setTitle(lvFiles->Caption(row));
}

void TfrmMain::showTrackChoices(int row) {
    const TlvFilesRecord& record = lvFiles->Record(row);
    // The flag stays set for the whole refill. Clearing lists and setting indexes therefore does
    // not write back into the record through the change handlers.
    m_showingChoices = true;
    fillList(cmbAudioLanguage, AudioItems(record));
    // A title with no audio gets a disabled list, and no index is set on it.
    cmbAudioLanguage->setEnabled(record.TitleInfo.AudioCount > 0);
    if (record.TitleInfo.AudioCount > 0) {
        cmbAudioLanguage->setCurrentIndex(ShownAudioItem(record));
    }
    fillList(cmbSubtitle, SubtitleItems(record));
    // The subtitle list is enabled for every row, file rows included.
    cmbSubtitle->setEnabled(true);
    cmbSubtitle->setCurrentIndex(ShownSubtitleItem(record));
    const bool title = IsDVDTitleRow(record);
    // Choosing tracks and splitting into chapters apply only to DVD title rows.
    btnTracks->setEnabled(title);
    ckSplitChapters->setEnabled(title);
    ckSplitChapters->setChecked(record.SplitChapters);
    // The flag is cleared before the note is set. From here on, a user's pick in either list
    // reaches the record again.
    m_showingChoices = false;
    lblTracks->setText(title ? trackNote(record, trackLimits()) : QString());
}

void TfrmMain::cmbAudioLanguageChange(int item) {
    const int row = lvFiles->SelectedRow();
    // Signals raised while showTrackChoices fills the lists, or with no row selected, are ignored.
    if (!m_showingChoices && row >= 0) {
        ChooseAudio(lvFiles->Record(row), item);
        tracksChosen(row);
    }
}

void TfrmMain::cmbSubtitleChange(int item) {
    const int row = lvFiles->SelectedRow();
    if (!m_showingChoices && row >= 0) {
        ChooseSubtitle(lvFiles->Record(row), item);
        tracksChosen(row);
    }
}

void TfrmMain::stepChapters(int step) {
    const int row = lvFiles->SelectedRow();
    if (row < 0) {
        return;
    }
    TlvFilesRecord& record = lvFiles->Record(row);
    // The int carries the TChapterStep value from one of the four arrow handlers. StepChapters
    // changes the record in place through the reference, and the fields are then refreshed from
    // it.
    StepChapters(record, static_cast<TChapterStep>(step));
    edtFrom->setText(QString::number(record.ChapterFrom));
    edtTo->setText(QString::number(record.ChapterTo));
    // Only title rows have a trim length column that follows the chapter range.
    if (IsDVDTitleRow(record)) {
        lvFiles->SetText(row, kColTrimmed, QString::fromStdString(TrimLengthText(record)));
    }
}

void TfrmMain::btnUpClick() {
    stepChapters(static_cast<int>(TChapterStep::FromUp));
}

void TfrmMain::btnDownClick() {
    stepChapters(static_cast<int>(TChapterStep::FromDown));
}

void TfrmMain::btnUp1Click() {
    stepChapters(static_cast<int>(TChapterStep::ToUp));
}

void TfrmMain::btnDown1Click() {
    stepChapters(static_cast<int>(TChapterStep::ToDown));
}

void TfrmMain::OpenArguments(const std::vector<std::string>& arguments) {
    // The first argument that looks like a DVD root wins and the rest are ignored. For example,
    // ["a.mp4", "/media/disc"] opens only the disc.
    for (const std::string& argument : arguments) {
        if (LooksLikeDVDRoot(argument)) {
            OpenDVDRoot(argument);
            return;
        }
    }
    // Without a root, every argument goes to AddFiles, which skips folders and duplicates itself.
    if (!arguments.empty()) {
        AddFiles(arguments);
    }
}

} // namespace kestrel
