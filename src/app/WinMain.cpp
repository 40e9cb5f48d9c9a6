// The main window: menus, tool buttons, source list, preview panel, DVD choices, profile
// selector and output folder.
#include "WinMain.h"

#include "BatchRun.h"
#include "KestrelApplication.h"
#include "Platform.h"
#include "QtDispatcher.h"
#include "SettingsKeys.h"
#include "WinProgress.h"
#include "WinSettings.h"
#include "common/FileAccess.h"
#include "common/IniFile.h"
#include "common/TextUtil.h"
#include "dialogs/directory.h"
#include "editing/WinCrop.h"
#include "editing/WinTrim.h"
#include "editing/WinWaterMark.h"
#include "engine/media/LibraryLoader.h"
#include "player/MediaPlayer.h"
#include "session/OutputNaming.h"
#include "session/ProfileEncoders.h"
#include "ui/FreedesktopSession.h"
#include "ui/LogindPowerControl.h"
#include "ui/ProfileListBox.h"
#include "ui/ProfileSelectorEvents.h"
#include "ui/QtMessageBoxes.h"
#include "ui/SeekSlider.h"
#include "ui/Skins.h"
#include "ui/SourceFileFilter.h"
#include "ui/SourceList.h"
#include "ui/WindowPlacement.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kestrel {
namespace {

// Sets the object name so that findChild can look the widget up by name, as the constructor does
// for btnSettings and btnOptions.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* result = new QPushButton(caption, parent);
    result->setObjectName(QLatin1String(name));
    return result;
}

// Does the same for menu actions, such as Settings1, which the constructor finds by name.
QAction* item(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

// Gives each service left empty a default, builds the widgets, menus and hidden profile list,
// wires the controls found by name, installs an application-wide event filter and runs FormCreate
// last. Defaults that must be objects are kept in the m_own members, so the pointers stored in
// m_services stay valid as long as the window lives.
TfrmMain::TfrmMain(TMainWindowServices services, QWidget* parent)
    : QMainWindow(parent), m_services(std::move(services)) {
    setObjectName(QStringLiteral("frmMain"));
    if (m_services.Messages == nullptr) {
        m_ownMessages = std::make_unique<TQtMessageBoxes>(this);
        m_services.Messages = m_ownMessages.get();
    }
    if (!m_services.OpenFolder) {
        // The default folder opener asks the desktop to open the folder and tells the user when no
        // program took it.
        m_services.OpenFolder = [this](const std::string& folder) {
            if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)))) {
                ShowText(messages(),
                         tr("No program could be found to open the folder %1.")
                             .arg(QString::fromStdString(folder)),
                         tr("Warning"));
            }
        };
    }
    if (!m_services.OpenUrl) {
        m_services.OpenUrl = [this](const std::string& url) {
            if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(url)))) {
                ShowText(messages(),
                         tr("No web browser could be found to open %1.")
                             .arg(QString::fromStdString(url)),
                         tr("Warning"));
            }
        };
    }
    if (!m_services.ChooseFiles) {
        // An empty result means the dialog was cancelled.
        m_services.ChooseFiles = [this] {
            std::vector<std::string> names;
            for (const QString& name :
                 QFileDialog::getOpenFileNames(this, tr("Open"), QString(), SourceFileFilter(),
                                               nullptr, QFileDialog::HideNameFilterDetails)) {
                names.push_back(name.toStdString());
            }
            return names;
        };
    }
    if (m_services.Power == nullptr) {
        m_ownPower = std::make_unique<TLogindPowerControl>();
        m_services.Power = m_ownPower.get();
    }
    if (m_services.Desktop == nullptr) {
        // The desktop session's log lines go to the log memo, which must exist by the time a line
        // arrives.
        m_ownDesktop = std::make_unique<TFreedesktopSession>([this](const std::string& line) {
            mmoLog->appendPlainText(QString::fromStdString(line));
        });
        m_services.Desktop = m_ownDesktop.get();
    }
    if (!m_services.ChooseFolder) {
        // The folder dialog is created on first use and then reused. It is restyled each time so
        // that it follows a skin chosen since, and it starts from the folder passed in.
        m_services.ChooseFolder = [this](const std::string& current) {
            if (m_directory == nullptr) {
                m_directory = new TfmDirectory(messages(), this);
            }
            m_directory->setStyleSheet(SkinStyleSheet(m_skin));
            m_directory->SetStartFolder(QString::fromStdString(current));
            m_directory->exec();
            return m_directory->Result().toStdString();
        };
    }

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(6);
    // Tool row at the top, the source list and the preview side by side with the list taking the
    // spare width, and the output group at the bottom.
    layout->addWidget(buildToolButtons());
    auto* middle = new QHBoxLayout;
    middle->addWidget(buildSourceArea(), 1);
    middle->addWidget(buildPreviewPanel());
    layout->addLayout(middle, 1);
    layout->addWidget(buildLowerGroup());
    setCentralWidget(central);
    // Menus come after the widgets they connect to; the Edit button reads suiPopupMenu1 only when
    // clicked, so the popup need not exist when that button is built.
    buildMenus();
    connectPanelCommands();

    // The profile list floats over the central widget, stays hidden until opened and is placed by
    // ResizeProfileList.
    lst1 = new TProfileListBox(m_profiles, central);
    lst1->hide();
    connect(lst1, &TProfileListBox::rowPressed, this, &TfrmMain::lst1MouseDown);
    connect(lst1, &TProfileListBox::rowDoubleClicked, this, &TfrmMain::lst1DblClick);
    connect(lst1, &TProfileListBox::closeRequested, this, [this] {
        HideProfileList();
        edt1->setFocus();
    });
    // These lookups need the object names set while building; Settings1 is hidden but stays
    // connected.
    connect(findChild<QPushButton*>(QStringLiteral("btnSettings")), &QPushButton::clicked, this,
            &TfrmMain::btnSettingsClick);
    connect(findChild<QPushButton*>(QStringLiteral("btnOptions")), &QPushButton::clicked, this,
            &TfrmMain::btnOptionsClick);
    connect(findChild<QAction*>(QStringLiteral("Settings1")), &QAction::triggered, this,
            &TfrmMain::btnSettingsClick);
    // Every event of the application passes through eventFilter, which drives the profile
    // selector's mouse and keyboard handling.
    qApp->installEventFilter(this);
    // Creates the global object, dispatcher, engine and batch run, so it needs the widgets built
    // above.
    FormCreate();
}

TfrmMain::~TfrmMain() {
    // Removed first so that no event reaches a window that is partly torn down.
    qApp->removeEventFilter(this);
    // Their players hand events over through the dispatcher until they are gone.
    delete m_frmCrop;
    delete m_frmTrim;
    delete m_frmWaterMark;
    shutdownPreview();
    // The handlers are cleared before the engine is freed so that no engine callback reaches this
    // window while it is destroyed.
    if (CCAVC) {
        CCAVC->SetOnProgress(nullptr);
        CCAVC->SetOnTerminate(nullptr);
        CCAVC->SetOnPreviewBitmap(nullptr);
        CCAVC.reset();
    }
    // Unregistered before it is freed, after the editors, the preview and the engine that use it
    // are gone.
    SetMainThreadDispatcher(nullptr);
    m_dispatcher.reset();
    SetGlobalObject(nullptr);
}

// The constructor supplies a message-box object when none was given.
IMessageBoxes& TfrmMain::messages() {
    return *m_services.Messages;
}

void TfrmMain::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* add = item(file, "Edit1", tr("&Add"));
    add->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(add, &QAction::triggered, this, &TfrmMain::btnAddClick);
    // Hidden from the menu; the constructor connects it to btnSettingsClick by name.
    item(file, "Settings1", tr("Se&ttings"))->setVisible(false);
    connect(item(file, "Start1", tr("&Start")), &QAction::triggered, this,
            &TfrmMain::btnStartClick);
    connect(item(file, "Remove1", tr("&Remove")), &QAction::triggered, this,
            &TfrmMain::btnRemoveClick);
    connect(item(file, "Clear1", tr("&Clear")), &QAction::triggered, this,
            &TfrmMain::btnClearClick);
    file->addSeparator();
    QAction* exit = item(file, "Exit1", tr("E&xit"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    Edit2 = menuBar()->addMenu(tr("&Edit"));
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // Indices 0 to 2 are Crop, Trim and Water Mark; editItem appends after them, so the indexed
    // connects below rely on this order.
    m_editGoverned = {item(Edit2, "Crop1", tr("&Crop")), item(Edit2, "Trim1", tr("&Trim")),
                      item(Edit2, "WaterMark1", tr("&Video Effect && Water Mark"))};
    connect(m_editGoverned[0], &QAction::triggered, this, &TfrmMain::Crop1Click);
    connect(m_editGoverned[1], &QAction::triggered, this, &TfrmMain::Trim1Click);
    connect(m_editGoverned[2], &QAction::triggered, this, &TfrmMain::WaterMark1Click);
    Edit2->setToolTipsVisible(true); // why an item is off
    Edit2->addSeparator();
    // Adds a named Edit item, connects it to a member handler and puts it on the same governed
    // list.
    const auto editItem = [this](const char* name, const QString& caption,
                                 void (TfrmMain::*handler)()) {
        QAction* action = item(Edit2, name, caption);
        connect(action, &QAction::triggered, this, handler);
        m_editGoverned.push_back(action);
    };
    editItem("CheckAll1", tr("Check &All"), &TfrmMain::CheckAll1Click);
    editItem("UncheckAll1", tr("&Uncheck All"), &TfrmMain::UncheckAll1Click);
    editItem("ReserveCheck1", tr("&Reverse Check"), &TfrmMain::ReserveCheck1Click);
    Edit2->addSeparator();
    editItem("Check1", tr("C&heck"), &TfrmMain::Check1Click);
    editItem("Uncheck1", tr("U&ncheck"), &TfrmMain::Uncheck1Click);
    // Edit2Click runs each time the Edit menu is about to open.
    connect(Edit2, &QMenu::aboutToShow, this, &TfrmMain::Edit2Click);

    suiPopupMenu1 = new QMenu(this);
    suiPopupMenu1->setObjectName(QStringLiteral("suiPopupMenu1"));
    // The popup offers the same three edit commands, then track items, then list commands;
    // m_popupGoverned ends as Crop2, Trim2, WaterMark2, Infomation1, Remove2, Clear2, Start2.
    m_popupGoverned = {item(suiPopupMenu1, "Crop2", tr("&Crop")),
                       item(suiPopupMenu1, "Trim2", tr("&Trim")),
                       item(suiPopupMenu1, "WaterMark2", tr("&Video Effect && Water Mark"))};
    connect(m_popupGoverned[0], &QAction::triggered, this, &TfrmMain::Crop2Click);
    connect(m_popupGoverned[1], &QAction::triggered, this, &TfrmMain::Trim2Click);
    connect(m_popupGoverned[2], &QAction::triggered, this, &TfrmMain::WaterMark2Click);
    buildTrackItems(suiPopupMenu1);
    suiPopupMenu1->setToolTipsVisible(true);
    suiPopupMenu1->addSeparator();
    connect(item(suiPopupMenu1, "Add2", tr("Add")), &QAction::triggered, this,
            &TfrmMain::BtnAddDVDClick);
    QAction* remove = item(suiPopupMenu1, "Remove2", tr("Remove"));
    connect(remove, &QAction::triggered, this, &TfrmMain::btnRemoveClick);
    QAction* clear = item(suiPopupMenu1, "Clear2", tr("Clear"));
    connect(clear, &QAction::triggered, this, &TfrmMain::btnClearClick);
    QAction* start = item(suiPopupMenu1, "Start2", tr("Start"));
    connect(start, &QAction::triggered, this, &TfrmMain::btnStartClick);
    QAction* information = item(suiPopupMenu1, "Infomation1", tr("Video Infomation"));
    m_popupGoverned << information << remove << clear << start;
    // suiPopupMenu1Popup runs before each opening of the popup.
    connect(suiPopupMenu1, &QMenu::aboutToShow, this, &TfrmMain::suiPopupMenu1Popup);
    buildDVDMenu();

    QMenu* tools = menuBar()->addMenu(tr("&Tools"));
    m_skinMenu = tools->addMenu(tr("&Skin"));
    m_skinMenu->setObjectName(QStringLiteral("Skin1"));
    // The group makes the skin items exclusive: checking one unchecks the others.
    auto* group = new QActionGroup(this);
    for (int i = 0; i < kSkinCount; ++i) {
        QAction* skinItem = m_skinMenu->addAction(SkinName(i));
        skinItem->setObjectName(QStringLiteral("SkinItem%1").arg(i));
        skinItem->setCheckable(true);
        group->addAction(skinItem);
        // Each item passes its own index to ChooseSkin.
        connect(skinItem, &QAction::triggered, this, [this, i] { ChooseSkin(i); });
        m_skinItems.push_back(skinItem);
    }
    // Before the menu opens, the check is reset to the stored skin.
    connect(m_skinMenu, &QMenu::aboutToShow, this, &TfrmMain::Skin1Click);
    item(tools, "Preference1", tr("&Preference"));

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    QAction* helpItem = item(help, "Help1", tr("&Help"));
    helpItem->setShortcut(QKeySequence(Qt::Key_F1));
    connect(helpItem, &QAction::triggered, this,
            [this] { m_services.OpenUrl(m_global->HelpUrl()); });
    connect(item(help, "WebSite1", tr("&Web Site")), &QAction::triggered, this,
            [this] { m_services.OpenUrl(m_global->WebSiteUrl()); });
    connect(item(help, "Support1", tr("&Support and Contact")), &QAction::triggered, this,
            [this] { m_services.OpenUrl(m_global->WebSiteUrl() + "support/"); });
    connect(item(help, "About1", tr("&About")), &QAction::triggered, this, &TfrmMain::About1Click);
}

// Builds the visible tool row and the hidden command buttons; btnSettings gets its click
// connection in the constructor.
QWidget* TfrmMain::buildToolButtons() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    btnAdd = button(row, "btnAdd", tr("Add F&iles"));
    connect(btnAdd, &QPushButton::clicked, this, &TfrmMain::btnAddClick);
    layout->addWidget(btnAdd);
    QPushButton* addDVD = button(row, "BtnAddDVD", tr("&Add DVD"));
    connect(addDVD, &QPushButton::clicked, this, &TfrmMain::BtnAddDVDClick);
    layout->addWidget(addDVD);
    btnClear = button(row, "btnClear", tr("&Clear"));
    connect(btnClear, &QPushButton::clicked, this, &TfrmMain::btnClearClick);
    layout->addWidget(btnClear);
    QPushButton* edit = button(row, "BtnEdit", tr("E&dit"));
    connect(edit, &QPushButton::clicked, this,
            [this, edit] { suiPopupMenu1->popup(edit->mapToGlobal(QPoint(0, edit->height()))); });
    layout->addWidget(edit);
    layout->addWidget(button(row, "btnSettings", tr("&Settings")));
    QPushButton* dvdStart = button(row, "btnDVDStart", tr("&Start"));
    connect(dvdStart, &QPushButton::clicked, this, &TfrmMain::btnStartClick);
    layout->addWidget(dvdStart);
    QPushButton* exit = button(row, "btnExit", tr("E&xit"));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(exit);
    // Reached through menus only.
    btnRemove = button(row, "btnRemove", tr("&Remove"));
    connect(btnRemove, &QPushButton::clicked, this, &TfrmMain::btnRemoveClick);
    btnStart = button(row, "btnStart", tr("&Start"));
    connect(btnStart, &QPushButton::clicked, this, &TfrmMain::btnStartClick);
    btnPause = button(row, "btnPause", tr("Pause"));
    connect(btnPause, &QPushButton::clicked, this, &TfrmMain::btnPauseClick);
    btnResume = button(row, "btnResume", tr("Resume"));
    connect(btnResume, &QPushButton::clicked, this, &TfrmMain::btnResumeClick);
    btnStop = button(row, "btnStop", tr("Stop"));
    connect(btnStop, &QPushButton::clicked, this, &TfrmMain::btnStopClick);
    // The hidden buttons are children of the row but are never added to its layout.
    for (QPushButton* hidden : {btnRemove, btnStart, btnPause, btnResume, btnStop}) {
        hidden->hide();
    }
    layout->addStretch(1);
    return row;
}

QWidget* TfrmMain::buildSourceArea() {
    auto* area = new QWidget(this);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    lvFiles = new TSourceList(area);
    lvFiles->setObjectName(QStringLiteral("lvFiles"));
    // Dropped paths go to AddFiles as one batch.
    connect(lvFiles, &TSourceList::filesDropped, this, [this](const QStringList& paths) {
        std::vector<std::string> names;
        for (const QString& path : paths) {
            names.push_back(path.toStdString());
        }
        AddFiles(names);
    });
    connect(lvFiles, &TSourceList::deletePressed, this, &TfrmMain::btnRemoveClick);
    // Checking or unchecking rows recomputes the destination names.
    connect(lvFiles, &TSourceList::checksChanged, this, &TfrmMain::refreshDestinations);
    connect(lvFiles, &QWidget::customContextMenuRequested, this, &TfrmMain::lvFilesMouseDown);
    layout->addWidget(lvFiles, 1);

    connect(lvFiles, &QTreeWidget::itemSelectionChanged, this, &TfrmMain::lvFilesClick);
    connect(lvFiles, &TSourceList::rowActivated, this, &TfrmMain::lvFilesDblClick);
    // Queued: the stop waits for the player, which is no business of the list's own signals.
    connect(lvFiles->model(), &QAbstractItemModel::rowsRemoved, this, &TfrmMain::previewRowGone,
            Qt::QueuedConnection);
    connect(lvFiles->model(), &QAbstractItemModel::modelReset, this, &TfrmMain::previewRowGone,
            Qt::QueuedConnection);
    layout->addWidget(buildDVDGroup(area));
    return area;
}

QWidget* TfrmMain::buildLowerGroup() {
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("grpbxOutput"));
    auto* layout = new QGridLayout(group);
    auto* formatLabel = new QLabel(tr("Output Format:"), group);
    layout->addWidget(formatLabel, 0, 0);
    // Read-only: it shows the current profile's name, and clicks on it reach the profile list
    // through the event filter.
    edt1 = new QLineEdit(group);
    formatLabel->setBuddy(edt1);
    edt1->setObjectName(QStringLiteral("edt1"));
    edt1->setReadOnly(true);
    edt1->setMinimumWidth(316);
    // The right margin of 20 keeps the text clear of the 17-pixel-wide drop button placed inside
    // the field.
    edt1->setTextMargins(4, 0, 20, 0);
    edt1->installEventFilter(this);
    // A child of edt1, so it moves with the field.
    imgbtn1 = new QToolButton(edt1);
    imgbtn1->setObjectName(QStringLiteral("imgbtn1"));
    imgbtn1->setAccessibleName(tr("Show the output formats"));
    imgbtn1->setArrowType(Qt::DownArrow);
    imgbtn1->setAutoRaise(true);
    imgbtn1->setFixedSize(17, 18);
    imgbtn1->setCursor(Qt::ArrowCursor);
    connect(imgbtn1, &QToolButton::clicked, this, &TfrmMain::imgbtn1Click);
    layout->addWidget(edt1, 0, 1);
    layout->addWidget(button(group, "btnOptions", tr("Settings")), 0, 2);
    cbOutputFormat = new QComboBox(group);
    cbOutputFormat->setObjectName(QStringLiteral("cbOutputFormat"));
    // Hidden; its current index is what the OutPutFormat setting selects.
    cbOutputFormat->hide();

    auto* folderLabel = new QLabel(tr("Output Folder:"), group);
    layout->addWidget(folderLabel, 1, 0);
    edDirectory = new QLineEdit(group);
    folderLabel->setBuddy(edDirectory);
    edDirectory->setObjectName(QStringLiteral("edDirectory"));
    edDirectory->setReadOnly(true);
    connect(edDirectory, &QLineEdit::textChanged, this, [this](const QString& text) {
        // edDirectoryChange: the shown folder is the stored one.
        if (m_global) {
            // Skipped until FormCreate has created the global object; after that every change is
            // stored and the destinations are renamed.
            IniFile(m_global->SettingsFile())
                .writeString(settings::kSection, settings::kOutPutDir, text.toStdString());
            refreshDestinations();
        }
    });
    layout->addWidget(edDirectory, 1, 1);
    auto* folderButtons = new QHBoxLayout;
    QPushButton* brows = button(group, "btnBrows", tr("Brows"));
    QPushButton* open = button(group, "btnOpen", tr("Open"));
    connect(brows, &QPushButton::clicked, this, &TfrmMain::btnBrowsClick);
    connect(open, &QPushButton::clicked, this, &TfrmMain::btnOpenClick);
    folderButtons->addWidget(brows);
    folderButtons->addWidget(open);
    layout->addLayout(folderButtons, 1, 2);
    layout->setColumnStretch(1, 1);
    return group;
}

// The global object and its settings come first, because the skin and everything after read the
// settings file. The dispatcher is registered before the engine is made, and the batch run gets
// the engine, the source list and host callbacks that lead back into this window.
void TfrmMain::FormCreate() {
    m_global = std::make_unique<TGlobalObject>();
    SetGlobalObject(m_global.get());
    QApplication::setApplicationName(QString::fromStdString(m_global->ProductName()));
    if (!m_global->InstallDefaultSettings()) {
        mmoLog->appendPlainText(
            tr("Unable to write to %1").arg(QString::fromStdString(m_global->SettingsFile())));
    }
    const int skin =
        IniFile(m_global->SettingsFile())
            .readInteger(settings::kSection, settings::kSkinIndex, settings::kSkinIndexDefault);
    // A stored skin outside 0 to kSkinCount - 1 falls back to 0.
    applySkin(skin >= 0 && skin < kSkinCount ? skin : 0);

    m_dispatcher = std::make_unique<TQtDispatcher>();
    SetMainThreadDispatcher(m_dispatcher.get());
    CCAVC = std::make_unique<TEngine>();
    CCAVC->SetPreviewBitmap(true);
    CCAVC->SetOnProgress([this](TEngine&, const TProgressInfo& info) { CCAVCProgress(info); });
    CCAVC->SetOnTerminate([this](TEngine&, const TTerminateInfo& info) { CCAVCTerminate(info); });
    CCAVC->SetOnPreviewBitmap(
        [this](TEngine&, const TPreviewInfo& info) { CCAVCPreviewBitmap(info); });
    CCAVC->SetOnCustomHook([this](TEngine&, THookInfo& info) { CCAVCCustomHook(info); });
    // The batch run calls back through these to show the running or paused state, refresh
    // destinations when it ends and read the current skin.
    TBatchRunHost host;
    host.Messages = m_services.Messages;
    host.Power = m_services.Power;
    host.Desktop = m_services.Desktop;
    host.OpenFolder = [this] { btnOpenClick(); };
    host.Running = [this](bool running) { setRunning(running); };
    host.Paused = [this](bool paused) { setPaused(paused); };
    host.Ended = [this] { refreshDestinations(); };
    host.Skin = [this] { return m_skin; };
    m_run = new TBatchRun(*CCAVC, *lvFiles, std::move(host), this);

    // Player libraries are loaded from LibraryFolder() only when not already loaded; a failure is
    // only logged, and the program keeps running.
    if (!LibraryLoader().AreLibsLoaded(kPlayerLibraries)) {
        LibraryLoader().SetLibraryPath(LibraryFolder());
        if (!LibraryLoader().LoadLibs(kPlayerLibraries)) {
            mmoLog->appendPlainText(QString::fromStdString(LibraryLoader().LastError()));
        }
    }
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // FormShow runs at the first show only; later shows, as after minimizing, skip it.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmMain::FormShow() {
    // 786 by 486 is passed as the default window size.
    RestoreWindowPlacement(*this, m_global->SettingsFile(), QSize(786, 486));
    showPreviewButtons();

    IniFile ini(m_global->SettingsFile());
    cbOutputFormat->clear();
    cbOutputFormat->setMaxVisibleItems(std::min(cbOutputFormat->count(), 20));
    cbOutputFormat->setCurrentIndex(ini.readInteger(settings::kSection, settings::kOutPutFormat,
                                                    settings::kOutPutFormatDefault));
    // ReadWritableFolder may throw; the message is then shown and the rest of the setup goes on.
    // Both folder keys are read, but only the main output folder is shown.
    try {
        edDirectory->setText(
            QString::fromStdString(m_global->ReadWritableFolder(settings::kOutPutDir)));
        m_global->ReadWritableFolder(settings::kSnapOutPutDir);
    } catch (const std::exception& error) {
        messages().Show(error.what(), m_global->ProductName(), TMessageButtons::Ok,
                        TMessageIcon::Error);
    }
    edDirectory->setStyleSheet(QStringLiteral("background: palette(light);"));

    m_profiles.SetCurrent(
        ini.readString(settings::kSection, settings::kFormatName, settings::kFormatNameDefault),
        ini.readString(settings::kSection, settings::kFormatCode, settings::kFormatCodeDefault));

    trcVolume->setRange(0, 128);
    const int volume =
        ini.readInteger(settings::kSection, settings::kVolume, settings::kVolumeDefault);
    // A stored volume outside 0 to 128 gives 64, not the key's default of 0.
    trcVolume->setValue(volume >= 0 && volume <= 128 ? volume : 64);
    const int mute = ini.readInteger(settings::kSection, settings::kMute, settings::kMuteDefault);
    // Any stored value other than 0 or 1 leaves the check box as it is.
    if (mute == 1 || mute == 0) {
        ckMute->setChecked(mute == 1);
    }
    Player().SetMute(ckMute->isChecked());

    setFileColumns();
    setRunning(false);

    m_global->SetProductVersion(TGlobalObject::GetVersionText());
    setWindowTitle(QString::fromStdString(m_global->ProductName() + m_global->ProductVersion()));

    // The pick read from the settings is kept aside and set again after the list is refilled.
    const std::string currentName = m_profiles.CurrentFormatName();
    const std::string currentCode = m_profiles.CurrentFormatCode();
    m_profiles.FillProfileList(m_global->SettingsFile());
    m_profiles.SetCurrent(currentName, currentCode);
    edt1->setText(QString::fromStdString(m_profiles.CurrentFormatName()));
    cmbAudioLanguage->setEnabled(false);
    cmbSubtitle->setEnabled(false);
}

// Worked case: a caption 70 pixels wide needs 86, which beats the preset 65, so that column
// becomes 86 wide.
void TfrmMain::setFileColumns() {
    lvFiles->setColumnCount(5);
    lvFiles->setHeaderLabels(
        {tr("Source"), tr("Length"), tr("Trimmed Length"), tr("Destination File"), tr("Progress")});
    const int widths[] = {140, 65, 90, 120, 60};
    const QFontMetrics metrics(lvFiles->header()->font());
    for (int column = 0; column < 5; ++column) {
        // Never narrower than the caption in this desktop's font.
        const int caption = metrics.horizontalAdvance(lvFiles->headerItem()->text(column)) + 16;
        lvFiles->setColumnWidth(column, std::max(widths[column], caption));
    }
}

void TfrmMain::applySkin(int index) {
    m_skin = index;
    setStyleSheet(SkinStyleSheet(index));
    // Guards a call made before the source list exists.
    if (lvFiles != nullptr) {
        lvFiles->SetOddRowTint(SkinListTint(index));
    }
}

// Sets the menu's check to the stored skin each time the Skin menu opens; a stored value out of
// range changes nothing.
void TfrmMain::Skin1Click() {
    const int stored =
        IniFile(m_global->SettingsFile())
            .readInteger(settings::kSection, settings::kSkinIndex, settings::kSkinIndexDefault);
    if (stored >= 0 && stored < kSkinCount) {
        m_skinItems[stored]->setChecked(true);
    }
}

void TfrmMain::ChooseSkin(int index) {
    // The action group has already checked the clicked item, so a rejected or unchanged choice
    // checks the current skin's item again; clamp keeps that index valid.
    if (index < 0 || index >= kSkinCount || index == m_skin) {
        m_skinItems[std::clamp(m_skin, 0, kSkinCount - 1)]->setChecked(true);
        return;
    }
    // Restyled in place: a window hidden and shown again is placed anew by the window manager.
    applySkin(index);
    m_skinItems[index]->setChecked(true);
    IniFile(m_global->SettingsFile()).writeInteger(settings::kSection, settings::kSkinIndex, index);
}

void TfrmMain::About1Click() {
    QMessageBox about(this);
    about.setWindowTitle(tr("About"));
    about.setTextFormat(Qt::RichText);
    // %3 appears twice, as the link target and as its visible text.
    about.setText(tr("<b>%1</b>%2<br>DVD ripper and media converter.<br><a href=\"%3\">%3</a>")
                      .arg(QString::fromStdString(m_global->ProductName()),
                           QString::fromStdString(m_global->ProductVersion()),
                           QString::fromStdString(m_global->WebSiteUrl())));
    about.setStandardButtons(QMessageBox::Ok);
    about.exec();
}

// Places the list so its bottom edge meets the top of edt1, as wide as the field: a field at y 400
// with a popup height of 250 puts the list from y 150 to 400 in central-widget coordinates.
void TfrmMain::ResizeProfileList() {
    const int height = m_profiles.PopupHeight();
    // Opens upward from the memo, as wide as it.
    const QPoint memo = edt1->mapTo(centralWidget(), QPoint(0, 0));
    lst1->setGeometry(memo.x(), memo.y() - height, edt1->width(), height);
}

// Selects the row of the current profile and marks the profiles that are unavailable, from a
// profile store read anew each time; resize is false when the list's place is kept.
void TfrmMain::showProfileList(bool resize) {
    m_profiles.SelectRow(m_profiles.FindRow(m_profiles.CurrentFormatName()));
    lst1->SetUnavailable(
        UnavailableProfiles(TProfileStore(m_global->FormatFile(), m_global->SettingsFile())));
    if (resize) {
        ResizeProfileList();
    }
    lst1->show();
    lst1->raise();
    lst1->setFocus();
    lst1->Refresh();
}

void TfrmMain::edt1Click() {
    openProfileList(false);
}

void TfrmMain::imgbtn1Click() {
    openProfileList(true);
}

// Works as a toggle: an open list is closed. Otherwise the profile name stored in the settings
// becomes the current pick, and the drop button also writes that name into the field.
void TfrmMain::openProfileList(bool showStoredName) {
    if (lst1->isVisible()) {
        HideProfileList();
        return;
    }
    const std::string name =
        IniFile(m_global->SettingsFile())
            .readString(settings::kSection, settings::kFormatName, settings::kFormatNameDefault);
    if (showStoredName) {
        edt1->setText(QString::fromStdString(name));
    }
    m_profiles.SetCurrent(name, m_profiles.CurrentFormatCode());
    showProfileList(true);
}

void TfrmMain::lst1MouseDown(int row, int x) {
    // MouseDown reports whether the click picked a profile, toggled a category or did nothing.
    switch (m_profiles.MouseDown(row, x, m_global->SettingsFile())) {
    case TProfileListModel::TClick::Picked:
        edt1->setText(QString::fromStdString(m_profiles.CurrentFormatName()));
        if (lst1->hasFocus()) {
            edt1->setFocus(); // a pick by keyboard leaves the keyboard on the memo
        }
        HideProfileList();
        refreshDestinations();
        // The profile code is parsed as an integer to look up its encoder.
        warnMissingEncoder(std::stoi(m_profiles.CurrentFormatCode()));
        refreshTrackNotes(); // another container may hold more or fewer tracks
        break;
    case TProfileListModel::TClick::Toggled:
        // A toggled category changes the list's height, so the list is placed again.
        ResizeProfileList();
        lst1->Refresh();
        break;
    case TProfileListModel::TClick::Nothing:
        break;
    }
}

// Loads the engine libraries on demand; when they cannot be used, it returns without a message.
void TfrmMain::warnMissingEncoder(int code) {
    if (!CCAVC->LibrariesLoaded() && !CCAVC->LoadLibraries(LibraryFolder())) {
        return; // the batch start tells why the libraries cannot be used
    }
    const TProfileStore store(m_global->FormatFile(), m_global->SettingsFile());
    if (const auto missing = MissingEncoderMessage(store, code)) {
        messages().Show(*missing, "Warning", TMessageButtons::Ok, TMessageIcon::Warning);
    }
}

void TfrmMain::lst1DblClick(int row) {
    // DoubleClick is true when it changed the list's layout, which then has to be placed again.
    if (m_profiles.DoubleClick(row)) {
        ResizeProfileList();
        lst1->Refresh();
    }
}

void TfrmMain::HideProfileList() {
    lst1->hide();
}

// Stores the category states and the window placement first; if that throws, the error is reported
// and the dialog is not opened. The dialog is created once and then reused.
void TfrmMain::btnSettingsClick() {
    try {
        m_profiles.SaveCategoryStates(m_global->SettingsFile());
        SaveWindowPlacement(*this, m_global->SettingsFile());
    } catch (const std::exception& error) {
        AppException(error, messages());
        return;
    }
    if (m_frmSettings == nullptr) {
        m_frmSettings = new TfrmSettings(*this, messages(), m_services.Beep);
    }
    m_frmSettings->open();
}

void TfrmMain::btnOptionsClick() {
    btnSettingsClick();
}

// Refreshes after the profiles change: it keeps the current name, takes the code from the
// settings, and updates the destinations and the track notes.
void TfrmMain::FillProfileList() {
    m_profiles.FillProfileList(m_global->SettingsFile());
    HideProfileList();
    m_profiles.SetCurrent(
        m_profiles.CurrentFormatName(),
        IniFile(m_global->SettingsFile())
            .readString(settings::kSection, settings::kFormatCode, settings::kFormatCodeDefault));
    edt1->setText(QString::fromStdString(m_profiles.CurrentFormatName()));
    refreshDestinations(); // the profile's extension may have changed
    refreshTrackNotes();
}

void TfrmMain::btnBrowsClick() {
    const std::string shown = edDirectory->text().toStdString();
    // StoreChosenFolder gives a folder only when the choice is to be kept; setting the text then
    // fires the textChanged handler, which stores it again and refreshes the destinations.
    if (const auto folder = StoreChosenFolder(m_global->SettingsFile(), settings::kOutPutDir,
                                              m_services.ChooseFolder(shown), shown, messages())) {
        edDirectory->setText(QString::fromStdString(*folder));
    }
}

void TfrmMain::btnOpenClick() {
    // Opens the folder stored in the settings rather than the shown text, and only when the field
    // holds more than two characters.
    if (edDirectory->text().size() > 2) {
        m_services.OpenFolder(IniFile(m_global->SettingsFile())
                                  .readString(settings::kSection, settings::kOutPutDir,
                                              TGlobalObject::DefaultFolder()));
    }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // The parts are rebuilt for each event; FilterProfileSelectorEvent returns true when it
    // consumed the event, and otherwise the base class decides.
    TProfileSelectorParts parts;
    parts.List = lst1;
    parts.Memo = edt1;
    parts.DropButton = imgbtn1;
    parts.HideList = [this] { HideProfileList(); };
    parts.MemoClick = [this] { edt1Click(); };
    parts.MemoDoubleClick = [this] {
        if (!lst1->isVisible()) {
            showProfileList(false);
        }
    };
    parts.OpenList = [this] {
        if (!lst1->isVisible()) {
            imgbtn1Click();
        }
    };
    return FilterProfileSelectorEvent(parts, watched, event) ||
           QMainWindow::eventFilter(watched, event);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Any answer but Yes keeps the window open.
    if (ShowText(messages(), tr("Do you really want to exit?"), tr("Warning"),
                 TMessageButtons::YesNo, TMessageIcon::Question) != TMessageResult::Yes) {
        event->ignore();
        return;
    }
    // A failure to save state is shown but does not stop the exit.
    try {
        m_profiles.SaveCategoryStates(m_global->SettingsFile());
        SaveWindowPlacement(*this, m_global->SettingsFile());
    } catch (const std::exception& error) {
        messages().Show(error.what(), m_global->ProductName(), TMessageButtons::Ok,
                        TMessageIcon::Error);
    }
    // The handlers are cleared before the batch run shuts down and the player stops, so that no
    // engine callback reaches the window while it closes.
    CCAVC->SetOnProgress(nullptr);
    CCAVC->SetOnTerminate(nullptr);
    CCAVC->SetOnPreviewBitmap(nullptr);
    m_run->Shutdown();
    Player().Stop(false);
    event->accept();
}

} // namespace kestrel
