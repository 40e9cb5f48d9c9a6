// Every window and dialog, in English and in German: each control a keyboard reaches has a name a
// screen reader can say, and no Alt letter belongs to two controls of one window.
#include "app/Translations.h"
#include "app/WinMain.h"
#include "app/WinProgress.h"
#include "app/WinSettings.h"
#include "dialogs/WinFileInfo.h"
#include "dialogs/WinPreference.h"
#include "dialogs/directory.h"
#include "editing/WinCrop.h"
#include "editing/WinTrim.h"
#include "editing/WinWaterMark.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>

#include <filesystem>
#include <map>

namespace kestrel {
namespace {

using test::ScopedEnv;
using test::TempDir;

// The letter after a single "&", lower case; none for "&&" alone.
QChar altLetter(const QString& text) {
    // The loop stops one short of the end, so a trailing '&' has no letter. A '&&' pair is a
    // literal ampersand and is skipped whole: "Save && &Quit" gives 'q', and "A&&B" gives none.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (text[i + 1] != QLatin1Char('&')) {
                return text[i + 1].toLower();
            }
            ++i;
        }
    }
    return QChar();
}

// Inner parts of a box, a spin box or a scrolled view go by the name of their whole.
bool innerPart(const QWidget* control, const QWidget* window) {
    // Walks the ancestors up to, but not including, the window. A combo box, spin box or scroll
    // area above the control (such as a view's viewport) means the whole carries the name.
    for (const QWidget* above = control->parentWidget(); above != nullptr && above != window;
         above = above->parentWidget()) {
        if (qobject_cast<const QComboBox*>(above) != nullptr ||
            qobject_cast<const QAbstractSpinBox*>(above) != nullptr ||
            qobject_cast<const QAbstractScrollArea*>(above) != nullptr) {
            return true;
        }
    }
    return false;
}

std::string describe(const QWidget* control) {
    // Object name and class, to point at the control in a failure message.
    return control->objectName().toStdString() + " (" + control->metaObject()->className() + ")";
}

// What is wrong with the window as the user finds it now: unnamed controls, shared Alt letters
// (but those in `shared`).
std::vector<std::string> problems(QWidget* window, const QString& shared = QString()) {
    std::vector<std::string> found;
    // The window's Alt letters, each mapped to all the texts that use it.
    std::map<QChar, QStringList> letters;
    const auto note = [&](const QString& text) {
        const QChar letter = altLetter(text);
        // Letters listed in `shared` are allowed to repeat, so they are never collected.
        if (!letter.isNull() && !shared.contains(letter)) {
            letters[letter].push_back(text);
        }
    };
    // Only a main window has a menu bar to check. Menu titles compete with the window's other
    // letters. The items of each menu compete only with each other, hidden items are left out, and
    // the shared exemption does not apply inside menus.
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        for (const QAction* menu : main->menuBar()->actions()) {
            note(menu->text());
            // Inside an open menu its items' letters are what count.
            std::map<QChar, QStringList> items;
            for (const QAction* item : menu->menu()->actions()) {
                if (item->isVisible() && !altLetter(item->text()).isNull()) {
                    items[altLetter(item->text())].push_back(item->text());
                }
            }
            for (const auto& [letter, texts] : items) {
                if (texts.size() > 1) {
                    found.push_back(menu->text().toStdString() + " menu: Alt+" +
                                    QString(letter).toStdString() + " for " +
                                    texts.join(QStringLiteral(", ")).toStdString());
                }
            }
        }
    }
    for (QWidget* control : window->findChildren<QWidget*>()) {
        // Only controls that would show while the window is shown count, so tab pages other than
        // the current one are left out; problemsOnEveryPage turns to each of them.
        if (!control->isVisibleTo(window)) {
            continue;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            note(button->text());
        } else if (auto* label = qobject_cast<QLabel*>(control); label && label->buddy()) {
            note(label->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            note(group->title());
        } else if (auto* tabs = qobject_cast<QTabBar*>(control)) {
            for (int i = 0; i < tabs->count(); ++i) {
                note(tabs->tabText(i));
            }
        }
        // A page control hands its focus to its tab bar, whose tabs say their names.
        if (control->focusPolicy() == Qt::NoFocus || innerPart(control, window) ||
            qobject_cast<QTabBar*>(control) != nullptr ||
            qobject_cast<QTabWidget*>(control) != nullptr) {
            continue;
        }
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        // A missing accessible interface counts the same as a blank name, and a name of only
        // spaces is blank.
        if (accessible == nullptr || accessible->text(QAccessible::Name).trimmed().isEmpty()) {
            found.push_back(window->objectName().toStdString() + ": " + describe(control) +
                            " has no name");
        }
    }
    for (const auto& [letter, texts] : letters) {
        if (texts.size() > 1) {
            found.push_back(window->objectName().toStdString() + ": Alt+" +
                            QString(letter).toStdString() + " for " +
                            texts.join(QStringLiteral(", ")).toStdString());
        }
    }
    return found;
}

// Each page of a tabbed dialog, as the user turns to it.
std::vector<std::string> problemsOnEveryPage(QWidget* window) {
    // First the window as it opens, then each page of each tab widget in turn. Each tab widget is
    // set back to its first page afterwards, so the next one is checked with the others as they
    // open.
    std::vector<std::string> found = problems(window);
    for (auto* tabs : window->findChildren<QTabWidget*>()) {
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            for (std::string& problem : problems(window)) {
                found.push_back(std::move(problem));
            }
        }
        tabs->setCurrentIndex(0);
    }
    return found;
}

class AccessibilityTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The ScopedEnv members point the config folder and HOME here, so the windows read and
        // write their settings inside the test folder.
        std::filesystem::create_directories(m_dir.file("config"));
        std::filesystem::create_directories(m_dir.file("home"));
        // Translations for the test's locale are installed for the whole application. TearDown
        // removes them before m_translations frees them, so the next language starts with none
        // installed.
        m_translations = LoadTranslations(QStringLiteral(KESTREL_TRANSLATION_DIR),
                                          QLocale(QString::fromLatin1(GetParam())));
        for (const auto& translator : m_translations) {
            QCoreApplication::installTranslator(translator.get());
        }
    }

    void TearDown() override {
        for (const auto& translator : m_translations) {
            QCoreApplication::removeTranslator(translator.get());
        }
    }

    // Each problem becomes its own failure, tagged with the language.
    void expectNone(const std::vector<std::string>& found) {
        for (const std::string& problem : found) {
            ADD_FAILURE() << GetParam() << ": " << problem;
        }
    }

    TempDir m_dir;
    // Members are initialized in declaration order, so m_dir exists before these use its paths.
    // The variables are restored when the members are destroyed.
    ScopedEnv m_config{"KESTREL_CONFIG_DIR", m_dir.file("config")};
    ScopedEnv m_home{"HOME", m_dir.file("home")};
    test::RecordingMessages m_messages{TMessageResult::No};
    std::vector<std::unique_ptr<QTranslator>> m_translations;
};

TEST_P(AccessibilityTest, MainWindowAndSettings) {
    TMainWindowServices services;
    services.Messages = &m_messages;
    services.OpenFolder = [](const std::string&) {};
    services.OpenUrl = [](const std::string&) {};
    TfrmMain main(services);
    main.show();
    QApplication::processEvents();
    // The given captions "&Settings" and "&Start" share their letter: Alt+S moves between them.
    const QString shared = altLetter(main.findChild<QPushButton*>("btnSettings")->text());
    expectNone(problems(&main, shared));
    // Clicking the button creates the settings window as a child named frmSettings.
    QTest::mouseClick(main.findChild<QPushButton*>("btnSettings"), Qt::LeftButton);
    auto* settings = main.findChild<TfrmSettings*>("frmSettings");
    ASSERT_NE(settings, nullptr);
    expectNone(problems(settings));
    settings->close();
    main.hide();
}

TEST_P(AccessibilityTest, EditingDialogs) {
    TfrmCrop crop(m_messages);
    expectNone(problemsOnEveryPage(&crop));
    TfrmTrim trim(m_messages);
    expectNone(problemsOnEveryPage(&trim));
    TfrmWaterMark watermark(m_messages);
    expectNone(problemsOnEveryPage(&watermark));
}

TEST_P(AccessibilityTest, OtherDialogs) {
    TfrmFileInfo information(m_messages);
    expectNone(problems(&information));
    TfrmPreference preference(
        m_messages, [](const std::string& folder) { return folder; }, [](const std::string&) {});
    expectNone(problems(&preference));
    TfrmProgress progress(TProgressActions{}, nullptr);
    expectNone(problems(&progress));
    TfmDirectory directory(m_messages);
    expectNone(problems(&directory));
}

// Each test runs once for each locale.
INSTANTIATE_TEST_SUITE_P(Languages, AccessibilityTest, testing::Values("en_US", "de_DE"));

} // namespace
} // namespace kestrel
