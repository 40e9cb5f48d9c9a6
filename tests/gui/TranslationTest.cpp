// The German translation: chosen from the user's locale, complete, current with the sources, and
// what the windows and the Qt-free layers' messages show with it.
#include "app/OpticalDrives.h"
#include "app/Translations.h"
#include "app/WinMain.h"
#include "app/WinSettings.h"
#include "common/IniFile.h"
#include "dialogs/WinPreference.h"
#include "editing/WinCrop.h"
#include "editing/WinTrim.h"
#include "editing/WinWaterMark.h"
#include "profiles/ParameterChoices.h"
#include "session/DVDTitles.h"
#include "session/ProgressText.h"
#include "session/TaskEndText.h"
#include "support/TestSupport.h"
#include "ui/CoreTexts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace kestrel {
namespace {

using test::ScopedEnv;
using test::TempDir;

// The folder of built translations that the in-process tests load from.
const QString kTranslations = QStringLiteral(KESTREL_TRANSLATION_DIR);

// The German translations installed for the scope's lifetime only.
class ScopedGerman {
public:
    // Each loaded translator is installed, and m_loaded keeps ownership, so the translators live
    // until the destructor has removed them from the application.
    ScopedGerman() : m_loaded(LoadTranslations(kTranslations, QLocale(QStringLiteral("de_DE")))) {
        for (const auto& translator : m_loaded) {
            QCoreApplication::installTranslator(translator.get());
        }
    }
    ~ScopedGerman() {
        for (const auto& translator : m_loaded) {
            QCoreApplication::removeTranslator(translator.get());
        }
    }
    ScopedGerman(const ScopedGerman&) = delete;
    ScopedGerman& operator=(const ScopedGerman&) = delete;

private:
    std::vector<std::unique_ptr<QTranslator>> m_loaded;
};

// When this variable is set, the process runs as a child, and its value is the File menu text the
// child must find.
constexpr char kChild[] = "KESTREL_TRANSLATION_CHILD";

// The application object is made once per process, and the system locale with it, so each
// environment is tried in a run of this test program of its own.
TEST(TranslationChoiceTest, TheUsersLocaleChoosesTheLanguage) {
    // Child side: it loads the translations for the system locale from TranslationFolder(). In
    // loop order, each non-empty translation of "&File" replaces the text so far, and the English
    // text stays when none has one.
    if (const char* expected = std::getenv(kChild)) {
        const auto loaded = LoadTranslations(TranslationFolder(), QLocale::system());
        QString shown = QStringLiteral("&File");
        for (const auto& translator : loaded) {
            const QString text = translator->translate("kestrel::TfrmMain", "&File");
            shown = text.isEmpty() ? shown : text;
        }
        EXPECT_EQ(shown.toStdString(), expected);
        return;
    }
    const struct {
        const char* environment;
        const char* fileMenu;
    } cases[] = {
        {"LANG=de_DE.UTF-8", "&Datei"},
        {"LANG=C.UTF-8 LC_MESSAGES=de_DE.UTF-8", "&Datei"},
        {"LANG=de_AT.UTF-8", "&Datei"},
        {"LANG=fr_FR.UTF-8", "&File"},
        {"LANG=C", "&File"},
    };
    for (const auto& one : cases) {
        // Parent side: env clears every locale variable and KESTREL_DATA_DIR, then sets only the
        // case's variables and reruns this executable through /proc/<pid>/exe, filtered to this
        // suite. With "LANG=C.UTF-8 LC_MESSAGES=de_DE.UTF-8", for example, the child must show
        // "&Datei".
        const std::string output = test::RunCommand(
            std::string("env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG -u KESTREL_DATA_DIR ") +
            kChild + "='" + one.fileMenu + "' " + one.environment + " /proc/" +
            std::to_string(::getpid()) +
            "/exe --gtest_filter=TranslationChoiceTest.* 2>&1; echo \"status $?\"");
        // The echoed status puts the child's exit code into the output that is shown when a case
        // fails.
        EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << one.environment << "\n"
                                                                          << output;
    }
}

// One message of a .ts file, paired with the context that was current when it started.
struct TsMessage {
    QString Context;
    QString Source;
    QString Translation;
    bool Unfinished = false;
};

// Streams the XML. A <name> element sets the context for the messages that follow, a <message>
// element starts a new entry, and <source> and <translation> fill the latest entry. A translation
// counts as unfinished when its type attribute is "unfinished".
std::vector<TsMessage> readTs(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    std::vector<TsMessage> messages;
    QString context;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            messages.push_back({context, {}, {}, false});
        } else if (xml.name() == QLatin1String("source")) {
            messages.back().Source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            messages.back().Unfinished =
                xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            messages.back().Translation = xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

// Collects %0 to %9 markers and sorts them, so a translation may reorder its values but must keep
// the same ones. Only one digit is read, so "%12" counts as "%1".
QStringList placeholders(const QString& text) {
    static const QRegularExpression number(QStringLiteral("%[0-9]"));
    QStringList found;
    for (auto it = number.globalMatch(text); it.hasNext();) {
        found.push_back(it.next().captured());
    }
    found.sort();
    return found;
}

// Escaped "&&" is removed first, so "A && B" has no Alt letter while "&Datei" has one.
bool hasMnemonic(const QString& text) {
    return QString(text).remove(QStringLiteral("&&")).contains(QLatin1Char('&'));
}

// Every text is translated, keeps its values (%1 ...) and, where it has one, an Alt letter.
TEST(GermanTranslationTest, EveryTextIsTranslatedWithItsValuesAndAltLetter) {
    const auto messages = readTs(QStringLiteral(KESTREL_TRANSLATION_SOURCE_DIR "/kestrel_de.ts"));
    // The floor of 300 makes a parse that found almost nothing fail instead of passing trivially.
    ASSERT_GT(messages.size(), 300u);
    for (const TsMessage& message : messages) {
        const std::string where =
            message.Context.toStdString() + ": " + message.Source.toStdString();
        EXPECT_FALSE(message.Unfinished) << where;
        EXPECT_FALSE(message.Translation.isEmpty()) << where;
        EXPECT_EQ(placeholders(message.Translation), placeholders(message.Source)) << where;
        EXPECT_EQ(hasMnemonic(message.Translation), hasMnemonic(message.Source)) << where;
    }
    // The template holds the same texts, none translated.
    const auto blank = readTs(QStringLiteral(KESTREL_TRANSLATION_SOURCE_DIR "/kestrel.ts"));
    // The template must list as many messages as the German file, with every translation empty.
    EXPECT_EQ(blank.size(), messages.size());
    for (const TsMessage& message : blank) {
        EXPECT_TRUE(message.Translation.isEmpty()) << message.Source.toStdString();
    }
}

// The translation knows every text the sources have now: lupdate run over them into a copy
// finds nothing new to translate.
TEST(GermanTranslationTest, CoversEveryTextOfTheSources) {
    TempDir dir;
    const std::string copy = dir.file("kestrel_de.ts");
    std::filesystem::copy_file(KESTREL_TRANSLATION_SOURCE_DIR "/kestrel_de.ts", copy);
    // lupdate updates the copy, so the checked-in file stays untouched. Any source text the copy
    // lacks comes back marked unfinished.
    const std::string output =
        test::RunCommand(std::string("cd '" KESTREL_SOURCE_ROOT "' && '" KESTREL_LUPDATE
                                     "' -no-obsolete -locations none -source-language en ") +
                         KESTREL_TRANSLATED_SOURCES + " -ts '" + copy + "' 2>&1");
    for (const TsMessage& message : readTs(QString::fromStdString(copy))) {
        EXPECT_FALSE(message.Unfinished)
            << "not translated yet: " << message.Context.toStdString() << ": "
            << message.Source.toStdString() << "\n(run the lupdate target and translate)";
    }
    // Searching for "rror" matches both "Error" and "error".
    EXPECT_EQ(output.find("rror"), std::string::npos) << output;
}

class GermanWindowsTest : public testing::Test {
protected:
    // Each test gets its own config and home folders under the temporary folder.
    void SetUp() override {
        std::filesystem::create_directories(m_dir.file("config"));
        std::filesystem::create_directories(m_dir.file("home"));
    }

    TempDir m_dir;
    ScopedEnv m_config{"KESTREL_CONFIG_DIR", m_dir.file("config")};
    ScopedEnv m_home{"HOME", m_dir.file("home")};
    test::RecordingMessages m_messages{TMessageResult::No};
};

TEST_F(GermanWindowsTest, WindowsAndDialogsSpeakGerman) {
    // German is installed before any window is built and stays until the test ends.
    const ScopedGerman german;
    TMainWindowServices services;
    services.Messages = &m_messages;
    services.OpenFolder = [](const std::string&) {};
    services.OpenUrl = [](const std::string&) {};
    TfrmMain main(services);
    main.show();
    QApplication::processEvents();
    QStringList menus;
    for (const QAction* menu : main.menuBar()->actions()) {
        menus.push_back(menu->text());
    }
    EXPECT_EQ(menus.join(QLatin1Char(' ')).toStdString(), "&Datei &Bearbeiten E&xtras &Hilfe");
    const std::pair<const char*, const char*> buttons[] = {
        {"btnAdd", "Date&ien hinzufügen"}, {"BtnAddDVD", "DVD hin&zufügen"},
        {"btnExit", "Beende&n"},           {"btnBrows", "Durchsuchen"},
        {"btnSettings", "&Einstellungen"},
    };
    for (const auto& [name, text] : buttons) {
        const auto* button = main.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text().toStdString(), text) << name;
    }
    QDir().mkpath(QStringLiteral(KESTREL_SCREENSHOT_DIR));
    EXPECT_TRUE(main.grab().save(QStringLiteral(KESTREL_SCREENSHOT_DIR "/main-de.png")));
    // The exit question, asked in German.
    main.close();
    ASSERT_FALSE(m_messages.Texts.empty());
    EXPECT_EQ(m_messages.Texts.back(), "Wollen Sie das Programm wirklich beenden?");
    EXPECT_EQ(m_messages.Captions.back(), "Warnung");

    TfrmCrop crop(m_messages);
    EXPECT_EQ(crop.windowTitle().toStdString(), "Zuschneiden");
    TfrmTrim trim(m_messages);
    EXPECT_EQ(trim.windowTitle().toStdString(), "Kürzen");
    TfrmWaterMark watermark(m_messages);
    EXPECT_EQ(watermark.windowTitle().toStdString(), "Wasserzeichen");
    watermark.resize(786, 605);
    EXPECT_TRUE(watermark.grab().save(QStringLiteral(KESTREL_SCREENSHOT_DIR "/watermark-de.png")));
    // The first lambda returns the folder unchanged, and the second ignores its argument.
    TfrmPreference preference(
        m_messages, [](const std::string& folder) { return folder; }, [](const std::string&) {});
    EXPECT_EQ(preference.windowTitle().toStdString(), "Voreinstellungen");
    const auto* group = preference.findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title().toStdString(), "Standbild");
    preference.resize(480, 390);
    EXPECT_TRUE(
        preference.grab().save(QStringLiteral(KESTREL_SCREENSHOT_DIR "/preference-de.png")));
}

// The Qt-free layers' texts: whole forms, the values inside them, and texts of no known form.
TEST(CoreTextTest, FormsAndTheirValuesAreTranslated) {
    // Covers whole forms, forms nested three deep, and values with their own "%" or "%1" left as
    // they are. Unknown texts and the empty text come back unchanged.
    const ScopedGerman german;
    const std::pair<const char*, const char*> cases[] = {
        {"Warning", "Warnung"},
        {"DVD Title 2 in /media/disc", "DVD-Titel 2 in /media/disc"},
        {"DVD Title 12", "DVD-Titel 12"},
        {"Unable to write to /home/u/.config/kestrel/kestrel.ini",
         "In /home/u/.config/kestrel/kestrel.ini kann nicht geschrieben werden"},
        // A form inside a form inside a form.
        {"Failed at 40 %: Engine libraries are not loaded.; the output is incomplete: /o/a.mp4",
         "Fehlgeschlagen bei 40 %: Die Bibliotheken der Umwandlung sind nicht geladen.; die "
         "Ausgabe ist unvollständig: /o/a.mp4"},
        {"Cancelled: the output is incomplete: /o/100% done.mp4",
         "Abgebrochen: die Ausgabe ist unvollständig: /o/100% done.mp4"},
        {"Frame Size must be a multiple of 2.\nThe correct value:320x240",
         "Die Bildgröße muss ein Vielfaches von 2 sein.\nDer richtige Wert: 320x240"},
        {"90 Second", "90 Sekunden"},
        {"25 fps, 4.0x real time", "25 B/s, 4.0-fache Echtzeit"},
        // A value holding "%1" stays as it is.
        {"The path /tmp/%1 is not a valid directory.",
         "Der Pfad /tmp/%1 ist kein gültiger Ordner."},
        // Unknown texts, the media libraries' own among them, are shown as they came.
        {"Invalid data found when processing input", "Invalid data found when processing input"},
        {"", ""},
    };
    for (const auto& [english, shown] : cases) {
        EXPECT_EQ(CoreText(english).toStdString(), shown) << english;
    }
}

// The texts as the Qt-free layers make them today: a changed English text that no form matches
// any more would reach German users in English.
TEST(CoreTextTest, TheQtFreeLayersTextsAllHaveAForm) {
    const ScopedGerman german;
    // Each text comes from the producing function itself, so it must differ once translated and
    // must not keep "the output", the English tail of a nested form.
    TTaskEnd failed;
    failed.Failed = true;
    failed.Ran = true;
    failed.OutputKept = true;
    failed.Percent = 40;
    failed.Error = "Engine libraries are not loaded.";
    failed.Output = "/o/a.mp4";
    TTaskEnd cancelled;
    cancelled.Ran = true;
    cancelled.OutputKept = true;
    cancelled.Percent = 23;
    cancelled.Output = "/o/b.mp4";
    TTaskEnd stopped;
    stopped.Ran = true;
    TTaskEnd skipped;
    TProgressInfo info;
    info.CurrentDuration = 90000000;
    info.TotalDuration = 240000000;
    info.CurrentSize = 123000;
    const TProgressTexts progress = MakeProgressTexts(info, -1, 2, 3, "a.mp4");
    const std::string texts[] = {
        TaskEndText(failed),
        TaskEndText(cancelled),
        TaskEndText(stopped),
        TaskEndText(skipped),
        TitleCaption(0),
        TitleSourceName(1, "/media/disc"),
        progress.Time,
        progress.Length,
        progress.Size,
        CheckLeavingText(TEditableBox::FrameSize, "321x240").Message,
        CheckLeavingText(TEditableBox::FrameSize, "big").Message,
        kNotNumericalMessage,
        kCorrectionCaption,
        IniWriteError("/x/kestrel.ini").what(),
        DVDRootProblem("").value_or("no problem"),
    };
    for (const std::string& text : texts) {
        const QString shown = CoreText(text);
        EXPECT_NE(shown.toStdString(), text);
        EXPECT_FALSE(shown.contains(QLatin1String("the output"))) << shown.toStdString();
    }
}

// No German translator is installed here, so every text comes back as it was given.
TEST(CoreTextTest, WithoutATranslationTextsStayAsTheyCame) {
    for (const char* english :
         {"Warning", "DVD Title 2 in /media/disc",
          "Failed at 40 %: Engine libraries are not loaded.; the output is incomplete: /o/a.mp4"}) {
        EXPECT_EQ(CoreText(english).toStdString(), english);
    }
}

} // namespace
} // namespace kestrel
