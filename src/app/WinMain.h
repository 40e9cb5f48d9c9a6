// The main window: menus, tool buttons, source list, preview panel, DVD choices, profile
// selector and output folder.
#pragma once

#include "GlobalUnit.h"
#include "common/MessageBoxes.h"
#include "profiles/ProfileListModel.h"

#include <QMainWindow>

#include <functional>
#include <memory>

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
class QTreeWidget;

namespace kestrel {

class TProfileListBox;
class TfmDirectory;
class TfrmSettings;

// What the window asks of the desktop; tests replace each.
struct TMainWindowServices {
    IMessageBoxes* Messages = nullptr;                     // default: real message boxes
    std::function<std::string()> ChooseFolder;             // default: the folder chooser
    std::function<void(const std::string&)> OpenFolder;   // default: the file manager
    std::function<void(const std::string&)> OpenUrl;      // default: the web browser
    std::function<void()> Beep;                           // default: the desktop's beep
};

// Lives for the whole run and owns the process-wide TGlobalObject. UI thread only.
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
    IMessageBoxes& messages();

    TMainWindowServices m_services;
    std::unique_ptr<IMessageBoxes> m_ownMessages;
    std::unique_ptr<TGlobalObject> m_global;
    TProfileListModel m_profiles;
    int m_skin = 0;
    bool m_shown = false;
    TfmDirectory* m_directory = nullptr;
    TfrmSettings* m_frmSettings = nullptr;

    QMenu* m_skinMenu = nullptr;
    QList<QAction*> m_skinItems;
    QTreeWidget* lvFiles = nullptr;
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
