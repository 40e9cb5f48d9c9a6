// The main window's source list and batch handlers: adding, removing and checking rows, and
// starting, pausing and stopping a batch.
#include "WinMain.h"

#include "BatchRun.h"
#include "Platform.h"
#include "SettingsKeys.h"
#include "common/FileAccess.h"
#include "common/IniFile.h"
#include "editing/QtLayerSource.h"
#include "profiles/OptionBuilder.h"
#include "profiles/Catalogue.h"
#include "session/DVDTitles.h"
#include "session/OutputNaming.h"
#include "session/RowSource.h"
#include "ui/CoreTexts.h"
#include "ui/QtMessageBoxes.h"
#include "ui/SourceList.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace kestrel {
namespace {

QString lengthText(int seconds) {
    // A negative duration marks an unknown length and shows as an empty cell.
    return seconds >= 0 ? QString::number(seconds) : QString();
}

int profileCode(const std::string& settingsFile) {
    return IniFile(settingsFile)
        .readInteger(settings::kSection, settings::kFormatCode,
                     std::stoi(settings::kFormatCodeDefault));
}

} // namespace

int TfrmMain::currentProfileCode() const {
    return profileCode(m_global->SettingsFile());
}

std::string TfrmMain::profileZoom() const {
    const TProfileStore store(m_global->FormatFile(), m_global->SettingsFile());
    // Returns the current profile's "parazoom" choice, with "lbox" when the profile gives none.
    return store.Choice(profileCode(m_global->SettingsFile()), "parazoom", "lbox");
}

bool TfrmMain::profileAutoCrop() const {
    const TProfileStore store(m_global->FormatFile(), m_global->SettingsFile());
    // Returns the Bars flag of the current profile's picture settings, which the crop dialog takes
    // as its auto-crop setting.
    return PictureLooks(store, profileCode(m_global->SettingsFile())).Bars;
}

TfrmProgress* TfrmMain::ProgressWindow() const {
    return m_run->ProgressWindow();
}

bool TfrmMain::loadEngineLibraries() {
    // Once loaded, later calls return true at once. A load failure is shown as a warning, and the
    // caller stops.
    if (CCAVC->LibrariesLoaded() || CCAVC->LoadLibraries(LibraryFolder())) {
        return true;
    }
    ShowText(messages(), CoreText(CCAVC->LastError()), tr("Warning"));
    return false;
}

void TfrmMain::btnAddClick() {
    const std::vector<std::string> names = m_services.ChooseFiles();
    // An empty result means the dialog was cancelled, and nothing is added.
    if (!names.empty()) {
        AddFiles(names);
    }
}

void TfrmMain::AddFiles(const std::vector<std::string>& names) {
    if (!loadEngineLibraries()) {
        return;
    }
    if (m_run->Running() && hasTitleRows()) {
        // The running tasks know their title rows by index.
        ShowText(messages(), tr("Files cannot replace the DVD titles while a batch runs."),
                 tr("Warning"));
        return;
    }
    const std::string zoom = profileZoom();
    QString failures;
    bool added = false;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string& name = names[k];
        const QString caption = QString::fromStdString(name);
        // Folders are skipped silently.
        if (FolderExists(name)) {
            continue;
        }
        bool duplicate = false;
        // A duplicate is a path equal to an existing row's caption, including rows added earlier
        // in this same call.
        for (int row = 0; row < lvFiles->RowCount() && !duplicate; ++row) {
            duplicate = lvFiles->Caption(row) == caption;
        }
        if (duplicate) {
            continue;
        }
        TMediaProbe probe;
        if (!probe.LoadFile(name)) {
            // The probe's message usually names the file already.
            const std::string reason = probe.LastError();
            // If the probe's message already contains the path, it is shown alone. Otherwise it is
            // prefixed with the caption, as in "a.avi: reason". Each failure adds one line.
            failures +=
                QLatin1Char('\n') + (reason.find(name) == std::string::npos
                                         ? QStringLiteral("%1: %2").arg(caption, CoreText(reason))
                                         : CoreText(reason));
            continue;
        }
        TFileStreamInfo info;
        probe.GetFileStreamInfo(info);
        probe.Close();
        TlvFilesRecord record;
        // A file row's TitleIndex is its position in names, skipped names included. For example,
        // the third name gets 2 even when the first was a folder.
        record.TitleIndex = static_cast<int>(k);
        record.SourceFile = name;
        record.DurationSeconds =
            info.Duration >= 0 ? static_cast<int>(info.Duration / 1000000) : -1;
        record.Zoom = zoom;
        // Once the first file clears the title rows, none remain, so this runs at most once per
        // call.
        if (hasTitleRows()) {
            // Files replace the titles, as a DVD replaces files: one kind of row at a time.
            lvFiles->clear();
            m_dvdRoot.clear();
        }
        // The file columns are set only on an empty list, just before its first row.
        if (lvFiles->RowCount() == 0) {
            setFileColumns();
        }
        const QString length = lengthText(record.DurationSeconds);
        // A file's length fills both the duration and trim length columns, and the other two cells
        // start empty.
        lvFiles->AddRow(record, caption, {length, length, QString(), QString()});
        added = true;
    }
    if (added) {
        // Destinations are recomputed for the new rows before the first row is selected.
        refreshDestinations();
        lvFiles->SelectRow(0);
        // The current run state is passed on, so adding files during a batch keeps Remove, Clear
        // and Start disabled.
        setRunning(m_run->Running());
    }
    if (!failures.isEmpty()) {
        ShowText(messages(), tr("These files could not be opened and were not added:") + failures,
                 tr("Warning"));
    }
    if (m_playAfterAdd && added) {
        m_playAfterAdd = false; // play pressed on the empty list
        imgbtnPlayClick();
    }
}

void TfrmMain::btnRemoveClick() {
    const int row = lvFiles->SelectedRow();
    // Rows of a running batch keep their places: the tasks know them by index.
    if (row < 0 || m_run->Running()) {
        return;
    }
    lvFiles->RemoveRow(row);
    // The row that moved into the removed row's place is selected, or the new last row. An empty
    // list passes -1.
    lvFiles->SelectRow(std::min(row, lvFiles->RowCount() - 1));
    refreshDestinations();
    setRunning(false);
}

void TfrmMain::btnClearClick() {
    if (lvFiles->RowCount() == 0 || m_run->Running()) {
        return;
    }
    lvFiles->clear();
    // With no rows left, lvFilesClick disables the DVD group.
    lvFilesClick();
    setRunning(false);
}

void TfrmMain::CheckAll1Click() {
    for (int row = 0; row < lvFiles->RowCount(); ++row) {
        lvFiles->SetChecked(row, true);
    }
}

void TfrmMain::UncheckAll1Click() {
    for (int row = 0; row < lvFiles->RowCount(); ++row) {
        lvFiles->SetChecked(row, false);
    }
}

void TfrmMain::ReserveCheck1Click() {
    for (int row = 0; row < lvFiles->RowCount(); ++row) {
        // Each row's check is inverted.
        lvFiles->SetChecked(row, !lvFiles->Checked(row));
    }
}

void TfrmMain::Check1Click() {
    if (lvFiles->SelectedRow() >= 0) {
        lvFiles->SetChecked(lvFiles->SelectedRow(), true);
    }
}

void TfrmMain::Uncheck1Click() {
    if (lvFiles->SelectedRow() >= 0) {
        lvFiles->SetChecked(lvFiles->SelectedRow(), false);
    }
}

void TfrmMain::Edit2Click() {
    // The governed actions need a non-empty list with a selected row.
    const bool enabled = lvFiles->RowCount() > 0 && lvFiles->SelectedRow() >= 0;
    for (QAction* action : m_editGoverned) {
        action->setEnabled(enabled);
    }
    // Records may not change while a batch draws from them.
    m_editGoverned[2]->setEnabled(enabled && !m_run->Running());
    // governPictureEdits may then disable entries 0 and 2 again for a copying profile.
    governPictureEdits(m_editGoverned[0], m_editGoverned[2]);
}

void TfrmMain::suiPopupMenu1Popup() {
    const bool enabled = lvFiles->RowCount() > 0 && lvFiles->SelectedRow() >= 0;
    for (QAction* action : m_popupGoverned) {
        action->setEnabled(enabled);
    }
    // The popup menu applies the same rules as the Edit menu, then updates its track items.
    m_popupGoverned[2]->setEnabled(enabled && !m_run->Running());
    governPictureEdits(m_popupGoverned[0], m_popupGoverned[2]);
    showTrackItems();
}

void TfrmMain::lvFilesMouseDown(const QPoint& position) {
    suiPopupMenu1->popup(lvFiles->viewport()->mapToGlobal(position));
}

void TfrmMain::refreshDestinations() {
    // Destinations are left alone during a batch, and before m_global and m_run exist.
    if (!m_global || m_run == nullptr || m_run->Running()) {
        return;
    }
    IniFile ini(m_global->SettingsFile());
    const std::string folder =
        ini.readString(settings::kSection, settings::kOutPutDir, TGlobalObject::DefaultFolder());
    const std::string suffix = "." + TProfileStore(m_global->FormatFile(), m_global->SettingsFile())
                                         .FileExt(profileCode(m_global->SettingsFile()));
    // Only checked rows reserve their name, and only for rows below them. For example, two checked
    // rows with sources of the same name in different folders get different destinations, while an
    // unchecked row's name is never reserved.
    std::vector<std::string> taken; // by checked rows above, as in the batch
    for (int row = 0; row < lvFiles->RowCount(); ++row) {
        TlvFilesRecord& record = lvFiles->Record(row);
        // Rows without a source file keep their destination as it is.
        if (record.SourceFile.empty()) {
            continue;
        }
        record.DestFile =
            MakeOutputNameIn(folder, record.SourceFile, suffix, [&](const std::string& name) {
                return std::find(taken.begin(), taken.end(), name) != taken.end();
            });
        lvFiles->SetText(row, kColDestination,
                         QFileInfo(QString::fromStdString(record.DestFile)).fileName());
        if (lvFiles->Checked(row)) {
            taken.push_back(record.DestFile);
        }
    }
}

void TfrmMain::setRunning(bool running) {
    const bool rows = lvFiles->RowCount() > 0;
    btnAdd->setEnabled(true);
    // Remove, Clear and Start need both an idle state and at least one row.
    for (QPushButton* idleOnly : {btnRemove, btnClear, btnStart}) {
        idleOnly->setEnabled(!running && rows);
    }
    for (const char* name : {"btnDVDStart", "btnStartBelow"}) {
        // These two Start buttons are found by object name and follow only the run state, not the
        // row count.
        findChild<QPushButton*>(QLatin1String(name))->setEnabled(!running);
    }
    btnStop->setEnabled(running);
    btnPause->setEnabled(running);
    // Resume stays off until setPaused(true) enables it.
    btnResume->setEnabled(false);
}

void TfrmMain::setPaused(bool paused) {
    btnPause->setEnabled(!paused);
    btnResume->setEnabled(paused);
}

void TfrmMain::btnStartClick() {
    if (m_run->Running()) {
        return;
    }
    IniFile ini(m_global->SettingsFile());
    // The stored values 0 to 3 map to idle, normal, lower and lowest priority. Any other value
    // leaves the engine's priority unchanged.
    switch (ini.readInteger(settings::kSection, settings::kPriority, settings::kPriorityDefault)) {
    case 0:
        CCAVC->SetThreadPriority(TThreadPriority::tpIdle);
        break;
    case 1:
        CCAVC->SetThreadPriority(TThreadPriority::tpNormal);
        break;
    case 2:
        CCAVC->SetThreadPriority(TThreadPriority::tpLower);
        break;
    case 3:
        CCAVC->SetThreadPriority(TThreadPriority::tpLowest);
        break;
    default:
        break;
    }
    // The indexes of the checked rows, in list order, are the ones the builder receives with each
    // task.
    std::vector<int> rows;
    for (int row = 0; row < lvFiles->RowCount(); ++row) {
        if (lvFiles->Checked(row)) {
            rows.push_back(row);
        }
    }
    if (rows.empty()) {
        ShowText(messages(), tr("Please select a file by clicking the check box!"), tr("Warning"));
        return;
    }
    if (!loadEngineLibraries()) {
        return;
    }
    CCAVC->ClearTasks();
    for (int row : rows) {
        // Only the checked rows have their progress cleared. Other rows keep their last result.
        lvFiles->SetText(row, lvFiles->ProgressColumn(), QString());
    }
    const std::string folder =
        ResolveOutputFolder(m_global->SettingsFile(), settings::kOutPutDir, messages());
    // The directory field is updated only when the resolved folder differs from it.
    if (edDirectory->text().toStdString() != folder) {
        edDirectory->setText(QString::fromStdString(folder));
    }
    const TProfileStore store(m_global->FormatFile(), m_global->SettingsFile());
    const int code = profileCode(m_global->SettingsFile());
    // Copied pictures are never decoded, so the progress window has none to show.
    CCAVC->SetPreviewBitmap(!CopiesStreams(code));
    TBatchBuilder builder(*CCAVC, store, code, folder, messages());
    TQtLayerSource layers;
    builder.SetLayerSource(&layers);
    QString failures;
    for (int row : rows) {
        const TlvFilesRecord& record = lvFiles->Record(row);
        const auto failure =
            IsDVDTitleRow(record)
                // Named in English whatever the list shows, as kestrel-cli names the title.
                ? builder.AddDVDTitle(row, TitleCaption(record.TitleIndex), record, m_dvdRoot)
                : builder.AddFile(row, record);
        if (failure) {
            // A row that fails shows "Error" with its reason, and a line is added to the summary.
            // The other rows are still built.
            lvFiles->SetText(row, lvFiles->ProgressColumn(), tr("Error"), CoreText(*failure));
            failures += QLatin1Char('\n') +
                        QStringLiteral("%1: %2").arg(lvFiles->Caption(row), CoreText(*failure));
        }
    }
    // The batch starts only if at least one task was built. When some rows failed and others
    // succeeded, the summary message is not shown, and the failed rows keep their "Error" cells.
    if (builder.Tasks().empty()) {
        ShowText(messages(), tr("None of the checked sources could be converted:") + failures,
                 tr("Warning"));
    } else {
        imgbtnStopClick(); // the preview does not play on while a batch converts
        m_run->Start(builder.Tasks());
    }
}

void TfrmMain::btnPauseClick() {
    if (m_run->Running()) {
        m_run->Pause();
    }
}

void TfrmMain::btnResumeClick() {
    if (m_run->Running()) {
        m_run->Resume();
    }
}

void TfrmMain::btnStopClick() {
    // Every batch button except Add is disabled at once, before the stop request is made.
    for (QPushButton* button : {btnStop, btnRemove, btnClear, btnStart, btnPause, btnResume}) {
        button->setEnabled(false);
    }
    btnAdd->setEnabled(true);
    if (m_run->Running()) {
        m_run->Stop();
    }
}

void TfrmMain::CCAVCProgress(const TProgressInfo& info) {
    // Each engine event is forwarded to the batch run, which owns the progress window and the run
    // state.
    m_run->Progress(info);
}

void TfrmMain::CCAVCTerminate(const TTerminateInfo& info) {
    m_run->Terminated(info);
}

void TfrmMain::CCAVCPreviewBitmap(const TPreviewInfo& info) {
    m_run->PreviewBitmap(info);
}

void TfrmMain::CCAVCCustomHook(THookInfo& info) {
    m_run->CustomHook(info);
}

} // namespace kestrel
