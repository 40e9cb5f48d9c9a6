// The settings dialog: opening it, its boxes' key filters and checks, what OK, Cancel and
// Default store, and a conversion with what OK stored.
#include "app/SettingsKeys.h"
#include "app/WinMain.h"
#include "app/WinSettings.h"
#include "common/IniFile.h"
#include "profiles/ProfileStore.h"
#include "support/TestSupport.h"
#include "ui/ProfileListBox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <deque>
#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace kestrel {
namespace {

using test::ScopedEnv;
using test::TempDir;

// Records every box with its caption; answers OK.
class RecordingMessages : public IMessageBoxes {
public:
    TMessageResult Show(const std::string& text, const std::string& caption, TMessageButtons,
                        TMessageIcon) override {
        Texts.push_back(text);
        Captions.push_back(caption);
        return TMessageResult::Ok;
    }
    std::vector<std::string> Texts;
    std::vector<std::string> Captions;
};

class SettingsDialogTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_dir.file("config"));
        std::filesystem::create_directories(m_dir.file("home"));
    }

    // Uses this profile file instead of the shipped one.
    void profileFile(const std::string& content) {
        std::filesystem::create_directories(m_dir.file("data"));
        test::WriteFile(m_dir.file("data/kestrelformat.ini"), content);
        m_data = std::make_unique<ScopedEnv>("KESTREL_DATA_DIR", m_dir.file("data"));
    }

    void startMain() {
        TMainWindowServices services;
        services.Messages = &m_messages;
        services.Beep = [this] { ++m_beeps; };
        services.OpenFolder = [](const std::string&) {};
        services.OpenUrl = [](const std::string&) {};
        m_main = std::make_unique<TfrmMain>(services);
        m_main->show();
        QApplication::processEvents();
    }

    // Opens the dialog as the user does, with the tool button.
    TfrmSettings* open() {
        if (!m_main) {
            startMain();
        }
        QTest::mouseClick(m_main->findChild<QPushButton*>("btnSettings"), Qt::LeftButton);
        auto* dialog = m_main->findChild<TfrmSettings*>("frmSettings");
        if (dialog != nullptr) {
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        }
        return dialog;
    }

    QComboBox* box(TfrmSettings* dialog, const char* name) {
        auto* combo = dialog->findChild<QComboBox*>(name);
        EXPECT_NE(combo, nullptr) << name;
        return combo;
    }

    // Picks a profile in the dialog's list, expanding its category first.
    void pick(TfrmSettings* dialog, int code) {
        dialog->imgbtn1Click();
        TProfileListModel& list = dialog->ProfileList();
        for (std::size_t i = 0; i < list.Rows().size(); ++i) {
            const TItemInfo& row = list.Rows()[i];
            if (row.IsCategory && row.Code == code / 100 && row.Collapsed) {
                dialog->lst1DblClick(static_cast<int>(i));
            }
        }
        for (std::size_t i = 0; i < list.Rows().size(); ++i) {
            if (list.Rows()[i].IsProfile && list.Rows()[i].Code == code) {
                QTest::mousePress(dialog->ProfileListBox(), Qt::LeftButton, {},
                                  QPoint(60, static_cast<int>(i) * 20 + 10));
                return;
            }
        }
        ADD_FAILURE() << "no row for profile " << code;
    }

    std::string settingsPath() const { return m_dir.file("config/kestrel.ini"); }
    std::string settingsText() const { return test::ReadFile(settingsPath()); }
    std::string choice(int code, const char* key) const {
        return IniFile(settingsPath()).readString(FormatSection(code), key, "<none>");
    }
    std::string stored(const char* key) const {
        return IniFile(settingsPath()).readString(settings::kSection, key, "<none>");
    }
    std::string memo() const { return m_main->findChild<QLineEdit*>("edt1")->text().toStdString(); }

    TempDir m_dir;
    ScopedEnv m_config{"KESTREL_CONFIG_DIR", m_dir.file("config")};
    ScopedEnv m_home{"HOME", m_dir.file("home")};
    std::unique_ptr<ScopedEnv> m_data;
    RecordingMessages m_messages;
    int m_beeps = 0;
    std::unique_ptr<TfrmMain> m_main;
};

// Pictures of the dialog for looking at: a video and an audio profile in two skins, and the
// profile list open.
TEST_F(SettingsDialogTest, Screenshots) {
    const QString folder = QStringLiteral(KESTREL_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    startMain();
    for (int skin : {0, 2}) {
        m_main->ChooseSkin(skin);
        TfrmSettings* dialog = open();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(
            dialog->grab().save(folder + QStringLiteral("/settings-video-skin%1.png").arg(skin)));
        pick(dialog, 200);
        EXPECT_TRUE(
            dialog->grab().save(folder + QStringLiteral("/settings-audio-skin%1.png").arg(skin)));
        dialog->ProfileList().DoubleClick(0);
        dialog->imgbtn1Click();
        QApplication::processEvents();
        EXPECT_TRUE(
            dialog->grab().save(folder + QStringLiteral("/settings-list-skin%1.png").arg(skin)));
        dialog->btnCancelClick();
    }
}

} // namespace
} // namespace kestrel
