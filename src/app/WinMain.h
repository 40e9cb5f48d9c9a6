// The main window: menus, tool buttons, source list, preview panel, DVD choices, profile
// selector and output folder.
#pragma once

#include "session/FileBatch.h"
#include "GlobalUnit.h"
#include "OpticalDrives.h"
#include "DesktopSession.h"
#include "PowerControl.h"
#include "common/MessageBoxes.h"
#include "dialogs/WinTrackChoice.h"
#include "engine/component/EngineComponent.h"
#include "player/PlayerTypes.h"
#include "profiles/ProfileListModel.h"

#include <QMainWindow>
#include <QPersistentModelIndex>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QToolButton;

namespace kestrel {

class TBatchRun;
class TProfileListBox;
class TQtDispatcher;
class TSourceList;
class TfmDirectory;
class TMediaPlayer;
class TRowPlayerPanel;
class TfrmFileInfo;
class TfrmPreference;
class TfrmCrop;
class TfrmProgress;
class TfrmSettings;
class TfrmTrim;
class TfrmWaterMark;

// What the window asks of the desktop; tests replace each.
struct TMainWindowServices {
    IMessageBoxes* Messages = nullptr;                     // default: real message boxes
    // Starts at the folder given. Default: the folder chooser.
    std::function<std::string(const std::string&)> ChooseFolder;
    std::function<void(const std::string&)> OpenFolder;    // default: the file manager
    std::function<void(const std::string&)> OpenUrl;       // default: the web browser
    std::function<void()> Beep;                            // default: the desktop's beep
    std::function<std::vector<std::string>()> ChooseFiles; // default: the open dialog
    IPowerControl* Power = nullptr;                        // default: logind
    IDesktopSession* Desktop = nullptr; // default: logind's inhibitor and desktop notifications
    // The optical drives. Default: the system's.
    std::function<std::vector<TOpticalDrive>()> ListDrives;
    // An ISO image or the VIDEO_TS.IFO of a folder; empty when cancelled. Default: a dialog.
    std::function<std::string()> ChooseDVD;
};

// Lives for the whole run and owns the process-wide TGlobalObject, the engine and the
// main-thread dispatcher. UI thread only.
class TfrmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmMain(TMainWindowServices services = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Handlers, public for the application's input hook and for tests.
    void btnBrowsClick();
    void btnOpenClick();
    void edt1Click();
    void imgbtn1Click();
    void lst1MouseDown(int row, int x);
    void lst1DblClick(int row);
    void HideProfileList();
    void btnAddClick();
    // Adds files the way the open dialog's choice is added (drops, the command line).
    void AddFiles(const std::vector<std::string>& names);
    void btnRemoveClick();
    void btnClearClick();
    void CheckAll1Click();
    void UncheckAll1Click();
    void ReserveCheck1Click();
    void Check1Click();
    void Uncheck1Click();
    void btnStartClick();
    void btnPauseClick();
    void btnResumeClick();
    void btnStopClick();
    // What the command line names: the first DVD folder or image among them opens as the DVD
    // (files beside it are left out, as titles and files never share the list); else the files
    // are added.
    void OpenArguments(const std::vector<std::string>& arguments);
    // Stop the preview, then show the crop (made anew) or the trim dialog (kept) for the
    // selected row; nothing without a selection.
    void Crop1Click();
    void Crop2Click() { Crop1Click(); }
    void Trim1Click();
    void Trim2Click() { Trim1Click(); }
    TfrmCrop* CropDialog() const { return m_frmCrop; }
    TfrmTrim* TrimDialog() const { return m_frmTrim; }
    // Stop the preview, then show a new watermark and effects dialog for the selected row;
    // nothing without a selection or while a batch runs.
    void WaterMark1Click();
    void WaterMark2Click() { WaterMark1Click(); }
    TfrmWaterMark* WaterMarkDialog() const { return m_frmWaterMark; }
    // Why the picture edits are off while the current profile copies the original streams.
    static QString CopiedStreamsNote();
    TSourceList* SourceList() const { return lvFiles; }

    // The DVD: the "&Add DVD" menu below its button (also the context menu's "Add").
    void BtnAddDVDClick();
    QMenu* AddDVDMenu() const { return suiPopupMenuAddDVD; }
    // An entry of "Add DVD Driver".
    void SubMOpenDriverClick(const std::string& device);
    // "Add DVD Folder or Image...".
    void AddDVDFolder1Click();
    // Lists the titles of a drive, VIDEO_TS folder or ISO image in place of the list's rows;
    // the list stays as it was when the root has no readable title.
    void OpenDVDRoot(const std::string& root);
    // The drive, folder or image the title rows come from; empty before one is opened.
    const std::string& DVDRoot() const { return m_dvdRoot; }
    // Shows the selected row's DVD choices in the DVD controls.
    void lvFilesClick();
    // A double click on a row, or Return on the selected one: selects and plays it in the
    // preview (a paused preview of that row resumes).
    void lvFilesDblClick(int row);
    void cmbAudioLanguageChange(int item);
    void cmbSubtitleChange(int item);
    void btnUpClick();
    void btnDownClick();
    void btnUp1Click();
    void btnDown1Click();
    // The selected title row's tracks (the DVD group's button and the context menu): shows a
    // new track dialog and applies its choice once accepted.
    void ChooseTracks1Click();
    TfrmTrackChoice* TrackDialog() const { return m_frmTracks; }
    // One file per chapter for the selected title row: the DVD group's box, the context menu.
    void ckSplitChaptersClick(bool split);
    void SplitChapters2Click(bool split);
    TEngine& Engine() { return *CCAVC; }
    TBatchRun& BatchRun() { return *m_run; }
    TfrmProgress* ProgressWindow() const;
    // Both save the list's category states, then show the settings dialog.
    void btnSettingsClick();
    void btnOptionsClick();
    // Rebuilds the profile list and the memo from the stored current profile.
    void FillProfileList();
    void ChooseSkin(int index);
    int CurrentSkin() const { return m_skin; }
    TProfileListModel& ProfileList() { return m_profiles; }
    TProfileListBox* ProfileListBox() const { return lst1; }
    // The preview panel (WinMainPreview.cpp). The editing dialogs stop the preview before they
    // open their own player.
    void imgbtnPlayClick();
    void imgbtnPauseClick();
    void imgbtnStopClick();
    void imgbtnSnapClick();
    // One picture forward or back ("," and "."), pausing a playing preview first.
    void StepPreviewFrame(bool forward);
    void trcVolumeChange(int position);
    void trcVolumeMouseUp();
    void ckMuteClick();
    void Options1Click();    // Tools > "&Preference"
    void Infomation1Click(); // the list's "Video Infomation"
    TMediaPlayer& Player();
    TfrmPreference* PreferenceDialog() const { return m_frmPreference; }
    TfrmFileInfo* FileInfoDialog() const { return m_frmFileInfo; }
    // Left-button presses anywhere in the program, and the program losing activation.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void buildMenus();
    QWidget* buildToolButtons();
    QWidget* buildSourceArea();
    QWidget* buildDVDGroup(QWidget* parent);
    void buildDVDMenu();
    void fillDriveMenu();
    bool hasTitleRows() const;
    // The current profile's "parazoom", which rows convert with unless the user chose theirs.
    std::string profileZoom() const;
    // Whether the current profile crops black bars by itself.
    bool profileAutoCrop() const;
    void setDVDColumns();
    void stepChapters(int step);
    int currentProfileCode() const;
    // The DVD group's lists, split box and note for the row, without choosing anything.
    void showTrackChoices(int row);
    // After the row's tracks or split changed: the group and every row's note follow.
    void tracksChosen(int row);
    // What the current profile's container holds, and what each title row keeps in it (the
    // rows' tooltips, the main feature marked, the DVD group's note).
    TTrackLimits trackLimits() const;
    QString trackNote(const TlvFilesRecord& record, const TTrackLimits& limits) const;
    void refreshTrackNotes();
    void buildTrackItems(QMenu* menu);
    void showTrackItems(); // enables the context menu's track items for the selected row
    // Crop (with its zoom), effects and watermarks need a re-encoded picture: with a profile
    // that copies the streams the items are off and say why, and the commands show it.
    void governPictureEdits(QAction* crop, QAction* effects);
    bool refusePictureEdits();
    QWidget* buildPreviewPanel();
    void connectPanelCommands(); // the menu items of the panel's dialogs
    void shutdownPreview();
    void PlayerFileOpen(std::int64_t durationUs, int frameWidth, int frameHeight);
    void PlayerPosition(std::int64_t ptsUs);
    // Play with nothing to resume: the last selected row, or adding one to an empty list.
    void playSelectedRow();
    // Plays the row's own source, or shows why it cannot.
    void openPreviewRow(int row);
    // The buttons only this panel has follow the player's state.
    void showPreviewButtons();
    void showPreviewStopped();
    // The previewed row has left the list: its source is closed, even after its end.
    void previewRowGone();
    QWidget* buildLowerGroup();
    void applySkin(int index);
    void Skin1Click(); // opening Tools > Skin
    void ResizeProfileList();
    // Tells the user when the profile's encoder libraries are not installed.
    void warnMissingEncoder(int code);
    void showProfileList(bool resize);
    // Shows the list (or hides it when shown) with the stored current profile selected.
    void openProfileList(bool showStoredName);
    void About1Click();
    void Edit2Click();
    void suiPopupMenu1Popup();
    void lvFilesMouseDown(const QPoint& position);
    bool loadEngineLibraries(); // false after showing the loader's message
    void setRunning(bool running);
    void setPaused(bool paused);
    // "Destination File": what the next batch would write for each row.
    void refreshDestinations();
    void setFileColumns();
    void CCAVCProgress(const TProgressInfo& info);
    void CCAVCTerminate(const TTerminateInfo& info);
    void CCAVCPreviewBitmap(const TPreviewInfo& info);
    // On the engine's workers: the task's effect plan, made at the batch start, drawn on its
    // frame.
    void CCAVCCustomHook(THookInfo& info);
    IMessageBoxes& messages();

    TMainWindowServices m_services;
    std::unique_ptr<IMessageBoxes> m_ownMessages;
    std::unique_ptr<IPowerControl> m_ownPower;
    std::unique_ptr<IDesktopSession> m_ownDesktop;
    std::unique_ptr<TGlobalObject> m_global;
    // Declared before the engine: the engine's destruction still hands over to it.
    std::unique_ptr<TQtDispatcher> m_dispatcher;
    std::unique_ptr<TEngine> CCAVC;
    TBatchRun* m_run = nullptr;
    TProfileListModel m_profiles;
    int m_skin = 0;
    bool m_shown = false;
    TfmDirectory* m_directory = nullptr;
    TfrmSettings* m_frmSettings = nullptr;
    TfrmCrop* m_frmCrop = nullptr;
    TfrmTrim* m_frmTrim = nullptr;
    TfrmWaterMark* m_frmWaterMark = nullptr;
    TfrmTrackChoice* m_frmTracks = nullptr;

    QMenu* m_skinMenu = nullptr;
    QList<QAction*> m_skinItems;
    TSourceList* lvFiles = nullptr;
    QMenu* Edit2 = nullptr;
    QMenu* suiPopupMenu1 = nullptr;
    QList<QAction*> m_editGoverned;
    QList<QAction*> m_popupGoverned;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnPause = nullptr;
    QPushButton* btnResume = nullptr;
    QPushButton* btnStop = nullptr;
    QGroupBox* suiGroupBox3 = nullptr;
    QWidget* m_previewPanel = nullptr;
    QSlider* trcVolume = nullptr;
    QCheckBox* ckMute = nullptr;
    QLineEdit* edt1 = nullptr;
    QToolButton* imgbtn1 = nullptr;
    QLineEdit* edDirectory = nullptr;
    QComboBox* cbOutputFormat = nullptr;
    QComboBox* cmbAudioLanguage = nullptr;
    QComboBox* cmbSubtitle = nullptr;
    QLineEdit* edtFrom = nullptr;
    QLineEdit* edtTo = nullptr;
    QPushButton* btnTracks = nullptr;
    QCheckBox* ckSplitChapters = nullptr;
    QLabel* lblTracks = nullptr;
    QAction* ChooseTracks2 = nullptr;
    QAction* SplitChapters2 = nullptr;
    QMenu* suiPopupMenuAddDVD = nullptr;
    QMenu* m_driveMenu = nullptr;
    std::string m_dvdRoot;         // DVDRoot
    int m_mainTitle = -1;          // the title index of the disc's main feature
    bool m_showingChoices = false; // the lists are being filled, not chosen in
    QPlainTextEdit* mmoLog = nullptr;
    TProfileListBox* lst1 = nullptr;
    QPushButton* imgbtnStop = nullptr;
    QPushButton* imgbtnSnap = nullptr;

    // The preview panel's state; main thread only. The panel is shut down, with the dispatcher
    // still there, before the window goes.
    TRowPlayerPanel* m_preview = nullptr;
    QLabel* lblTime = nullptr;
    QLabel* lblPTS = nullptr;
    bool m_playAfterAdd = false;
    QPersistentModelIndex m_previewRow; // invalid once the row is removed
    TfrmPreference* m_frmPreference = nullptr;
    TfrmFileInfo* m_frmFileInfo = nullptr;
};

} // namespace kestrel
