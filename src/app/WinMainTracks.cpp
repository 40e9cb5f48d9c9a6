// The main window's track commands for DVD title rows: the track dialog, one file per chapter,
// and what each row keeps in the current profile's container.
#include "WinMain.h"

#include "dialogs/WinTrackChoice.h"
#include "profiles/Catalogue.h"
#include "session/DVDTitles.h"
#include "session/RowSource.h"
#include "ui/SourceList.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPersistentModelIndex>

namespace kestrel {

// Builds a fresh profile store from the format and settings files on every call, so the capacity,
// container name and stream-copy flag always follow the profile that is current at that moment.
TTrackLimits TfrmMain::trackLimits() const {
    const TProfileStore store(m_global->FormatFile(), m_global->SettingsFile());
    const int code = currentProfileCode();
    return {TrackCapacity(store, code), ContainerName(store.FormatWord(code)), CopiesStreams(code)};
}

QString TfrmMain::trackNote(const TlvFilesRecord& record, const TTrackLimits& limits) const {
    // For a profile that copies streams, a copy problem replaces the whole note, so the fitted
    // track list is not shown for that row.
    if (limits.CopiesStreams) {
        if (const auto problem = CopyProblem(record)) {
            return QString::fromStdString(*problem);
        }
    }
    std::string dropped;
    // FitTracks yields a separate fitted record trimmed to the container's audio and subtitle
    // counts and puts the text for what it left out in dropped; the row's own choices stay as
    // chosen.
    const TlvFilesRecord fitted =
        FitTracks(record, limits.Capacity.AudioTracks, limits.Capacity.SubtitleTracks, dropped);
    QString note = tr("Keeps: %1").arg(QString::fromStdString(TrackSummary(fitted)));
    // A choice the container cannot hold is never cut short without saying so.
    if (!dropped.empty()) {
        note += QLatin1Char(' ') +
                tr("(%1 keeps %2)")
                    .arg(QString::fromStdString(limits.Container), QString::fromStdString(dropped));
    }
    if (record.SplitChapters) {
        // A sentence of its own after the list of tracks.
        note += QStringLiteral(". ") + tr("One file per chapter.");
    }
    return note;
}

void TfrmMain::refreshTrackNotes() {
    // The limits are read once and shared by every row, rather than opening the profile files
    // again for each title.
    const TTrackLimits limits = trackLimits();
    for (int row = 0; row < lvFiles->RowCount(); ++row) {
        const TlvFilesRecord& record = lvFiles->Record(row);
        if (!IsDVDTitleRow(record)) {
            continue;
        }
        QTreeWidgetItem* item = lvFiles->topLevelItem(row);
        const bool feature = record.TitleIndex == m_mainTitle;
        // The font is taken from the list's own font on every pass, so a title that stops being
        // the main feature loses its bold.
        QFont font = lvFiles->font();
        font.setBold(feature);
        item->setFont(0, font);
        // The main feature's tooltip puts its line before the track note; other titles show the
        // note alone.
        const QString note = trackNote(record, limits);
        item->setToolTip(0, feature ? tr("Main feature: the longest title of the disc.") +
                                          QLatin1Char('\n') + note
                                    : note);
    }
    // lblTracks changes only when the selected row is a DVD title; for any other row it keeps its
    // text.
    const int selected = lvFiles->SelectedRow();
    if (selected >= 0 && IsDVDTitleRow(lvFiles->Record(selected))) {
        lblTracks->setText(trackNote(lvFiles->Record(selected), limits));
    }
}

// The choice panel is refilled only when the changed row is still the selected one, but the notes
// of every title row are redone each time.
void TfrmMain::tracksChosen(int row) {
    if (row == lvFiles->SelectedRow()) {
        showTrackChoices(row);
    }
    refreshTrackNotes();
}

void TfrmMain::buildTrackItems(QMenu* menu) {
    // Triggering this item opens the same track dialog as ChooseTracks1Click.
    ChooseTracks2 = menu->addAction(tr("Choose trac&ks..."));
    ChooseTracks2->setObjectName(QStringLiteral("ChooseTracks2"));
    connect(ChooseTracks2, &QAction::triggered, this, &TfrmMain::ChooseTracks1Click);
    SplitChapters2 = menu->addAction(tr("S&plit into Chapters"));
    SplitChapters2->setObjectName(QStringLiteral("SplitChapters2"));
    // Checkable, so triggered passes the new check state as the split argument of
    // SplitChapters2Click.
    SplitChapters2->setCheckable(true);
    connect(SplitChapters2, &QAction::triggered, this, &TfrmMain::SplitChapters2Click);
}

// Sets both items from the selected row: disabled with no selection or a row that is not a DVD
// title, and checked only for a title that already splits.
void TfrmMain::showTrackItems() {
    const int row = lvFiles->SelectedRow();
    const bool title = row >= 0 && IsDVDTitleRow(lvFiles->Record(row));
    ChooseTracks2->setEnabled(title);
    SplitChapters2->setEnabled(title);
    SplitChapters2->setChecked(title && lvFiles->Record(row).SplitChapters);
}

void TfrmMain::ChooseTracks1Click() {
    const int row = lvFiles->SelectedRow();
    if (row < 0 || !IsDVDTitleRow(lvFiles->Record(row))) {
        return;
    }
    // Only one track dialog exists at a time; the previous one and its accepted connection are
    // deleted before a new one is built.
    delete m_frmTracks;
    m_frmTracks =
        new TfrmTrackChoice(lvFiles->Record(row), lvFiles->Caption(row), trackLimits(), this);
    // The persistent index follows the row if rows move while the dialog is open, and turns
    // invalid if the row is removed, in which case the choices are dropped.
    const QPersistentModelIndex chosenRow(lvFiles->model()->index(row, 0));
    connect(m_frmTracks, &QDialog::accepted, this, [this, chosenRow] {
        if (!chosenRow.isValid()) {
            return;
        }
        const int at = chosenRow.row();
        // Applies the dialog's audio, subtitle and burnt-subtitle choices to the record at the
        // row's current position, not the position it had when the dialog opened.
        ChooseTracks(lvFiles->Record(at), m_frmTracks->ChosenAudio(),
                     m_frmTracks->ChosenSubtitles(), m_frmTracks->BurntSubtitle());
        tracksChosen(at);
    });
    // open() returns at once; the result arrives only through the accepted connection above.
    m_frmTracks->open();
}

void TfrmMain::ckSplitChaptersClick(bool split) {
    // While m_showingChoices is set, a change of the box is not passed on, so the split flag is
    // not written back.
    if (!m_showingChoices) {
        SplitChapters2Click(split);
    }
}

// Both the menu item and the box end here; the flag is set only on a selected DVD title row, then
// the notes are redone.
void TfrmMain::SplitChapters2Click(bool split) {
    const int row = lvFiles->SelectedRow();
    if (row >= 0 && IsDVDTitleRow(lvFiles->Record(row))) {
        lvFiles->Record(row).SplitChapters = split;
        tracksChosen(row);
    }
}

} // namespace kestrel
