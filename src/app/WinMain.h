// The main window: menus, tool buttons, source list, preview panel, DVD choices, profile
// selector and output folder.
#pragma once

#include "EffectHook.h"
#include "FileBatch.h"
#include "GlobalUnit.h"
#include "PowerControl.h"
#include "common/MessageBoxes.h"
#include "engine/EngineComponent.h"
#include "profiles/ProfileListModel.h"

#include <QMainWindow>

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
class TfrmProgress;
class TfrmSettings;

// What the window asks of the desktop; tests replace each.
struct TMainWindowServices {
    IMessageBoxes* Messages = nullptr;                     // default: real message boxes
    std::function<std::string()> ChooseFolder;             // default: the folder chooser
    std::function<void(const std::string&)> OpenFolder;    // default: the file manager
    std::function<void(const std::string&)> OpenUrl;       // default: the web browser
    std::function<void()> Beep;                            // default: the desktop's beep
    std::function<std::vector<std::string>()> ChooseFiles; // default: the open dialog
    IPowerControl* Power = nullptr;                        // default: logind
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
    TSourceList* SourceList() const { return lvFiles; }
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
    QWidget* buildPreviewPanel();
    QWidget* buildLowerGroup();
    void applySkin(int index);
    void Skin1Click(); // opening Tools > Skin
    void ResizeProfileList();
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
    std::unique_ptr<TGlobalObject> m_global;
    // Declared before the engine: the engine's destruction still hands over to it.
    std::unique_ptr<TQtDispatcher> m_dispatcher;
    std::unique_ptr<TEngine> CCAVC;
    TBatchRun* m_run = nullptr;
    TEffectHook m_effectHook;
    TProfileListModel m_profiles;
    int m_skin = 0;
    bool m_shown = false;
    TfmDirectory* m_directory = nullptr;
    TfrmSettings* m_frmSettings = nullptr;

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
    QSlider* trcPreview = nullptr;
    QSlider* trcVolume = nullptr;
    QCheckBox* ckMute = nullptr;
    QLineEdit* edt1 = nullptr;
    QToolButton* imgbtn1 = nullptr;
    QLineEdit* edDirectory = nullptr;
    QComboBox* cbOutputFormat = nullptr;
    QComboBox* cmbAudioLanguage = nullptr;
    QComboBox* cmbSubtitle = nullptr;
    QPlainTextEdit* mmoLog = nullptr;
    TProfileListBox* lst1 = nullptr;
    QPushButton* imgbtnPlay = nullptr;
    QPushButton* imgbtnPAuse = nullptr;
    QPushButton* imgbtnStop = nullptr;
    QPushButton* imgbtnSnap = nullptr;
};

} // namespace kestrel
