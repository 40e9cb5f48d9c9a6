// The tracks of DVD title rows in the main window: what new rows keep per profile, the Audio and
// Subtitle boxes and the track dialog, limits of the profile's container, one file per chapter,
// the main feature, the profile that copies streams, and whole titles ripped through the batch.
// The disc dvd-tracks: one 3 s 16:9 title of three chapters, English stereo (128) and German
// mono (129) AC-3, a French (32) and a Spanish (33) subtitle.
#include "app/BatchRun.h"
#include "app/SettingsKeys.h"
#include "app/WinMain.h"
#include "app/WinSettings.h"
#include "common/IniFile.h"
#include "dialogs/WinTrackChoice.h"
#include "profiles/Catalogue.h"
#include "session/DVDTitles.h"
#include "support/TestSupport.h"
#include "ui/SourceList.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <sstream>

namespace kestrel {
namespace {

using test::MediaPath;
namespace fs = std::filesystem;

constexpr int kAvi = 1;       // "Format=avi": one audio track, no subtitle tracks
constexpr int kMp4 = 102;     // re-encodes into MP4, which holds every track
constexpr int kArchive = 400; // copies every track into Matroska

const std::string kTracksDisc = MediaPath("dvd-tracks");

QStringList items(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) {
        texts.push_back(box->itemText(i));
    }
    return texts;
}

// Whether the line has a box in the column, and whether it is ticked.
bool hasBox(const QTreeWidget* list, int line, int column) {
    return list->topLevelItem(line)->data(column, Qt::CheckStateRole).isValid();
}

bool ticked(const QTreeWidget* list, int line, int column) {
    return hasBox(list, line, column) &&
           list->topLevelItem(line)->checkState(column) == Qt::Checked;
}

void tick(QTreeWidget* list, int line, int column, bool on) {
    list->topLevelItem(line)->setCheckState(column, on ? Qt::Checked : Qt::Unchecked);
}

QStringList lineTexts(const QTreeWidget* list, int line) {
    QStringList texts;
    for (int column = 0; column < list->columnCount(); ++column) {
        texts.push_back(list->topLevelItem(line)->text(column));
    }
    return texts;
}

class DVDTracksTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"config", "home", "out"}) {
            fs::create_directories(m_dir.file(folder));
        }
        fs::copy_file(KESTREL_SOURCE_DATA_DIR "/kestrel-default.ini",
                      m_dir.file("config/kestrel.ini"));
        IniFile(m_dir.file("config/kestrel.ini"))
            .writeString(settings::kSection, settings::kOutPutDir, m_dir.file("out"));
    }

    void TearDown() override {
        if (m_window) {
            m_window->close();
            m_window.reset();
        }
    }

    // The current profile, as the settings dialog's OK stores it.
    void useProfile(int code) {
        IniFile ini(m_dir.file("config/kestrel.ini"));
        ini.writeString(settings::kSection, settings::kFormatCode, std::to_string(code));
        ini.writeString(settings::kSection, settings::kFormatName, *ProfileName(code));
        if (m_window) {
            m_window->FillProfileList();
        }
    }

    TfrmMain& start(const std::string& disc = kTracksDisc) {
        TMainWindowServices services;
        services.Messages = &m_messages;
        services.OpenFolder = [](const std::string&) {};
        services.OpenUrl = [](const std::string&) {};
        services.ListDrives = [] { return std::vector<TOpticalDrive>{}; };
        m_window = std::make_unique<TfrmMain>(services);
        m_window->show();
        QApplication::processEvents();
        m_window->OpenDVDRoot(disc);
        EXPECT_TRUE(m_messages.Texts.empty()) << m_messages.Texts.front();
        return *m_window;
    }

    TSourceList& list() { return *m_window->SourceList(); }
    TlvFilesRecord& record() { return list().Record(list().SelectedRow()); }
    template <typename T> T* child(const char* name) {
        T* found = m_window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QComboBox* audio() { return child<QComboBox>("cmbAudioLanguage"); }
    QComboBox* subtitles() { return child<QComboBox>("cmbSubtitle"); }
    QString note() { return child<QLabel>("lblTracks")->text(); }

    // Opens the track dialog with the DVD group's button.
    TfrmTrackChoice* openDialog() {
        QTest::mouseClick(child<QPushButton>("btnTracks"), Qt::LeftButton);
        TfrmTrackChoice* dialog = m_window->TrackDialog();
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog != nullptr && dialog->isVisible());
        return dialog;
    }
    static QTreeWidget* lines(TfrmTrackChoice* dialog, const char* name) {
        return dialog->findChild<QTreeWidget*>(QLatin1String(name));
    }
    static void press(TfrmTrackChoice* dialog, const char* button) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    }

    // Keeps 129 and 33 through the dialog.
    void chooseGermanAndSpanish() {
        TfrmTrackChoice* dialog = openDialog();
        QTreeWidget* audioLines = lines(dialog, "lstAudio");
        QTreeWidget* subtitleLines = lines(dialog, "lstSubtitles");
        tick(audioLines, 0, 0, false);
        tick(audioLines, 1, 0, true);
        tick(subtitleLines, 0, TfrmTrackChoice::kTrackColumn, false);
        tick(subtitleLines, 1, TfrmTrackChoice::kTrackColumn, true);
        press(dialog, "btnOk");
    }

    // Opens a menu offscreen long enough for its enabling handler to run.
    QAction* menuItem(const char* menuName, const char* item) {
        auto* menu = m_window->findChild<QMenu*>(QLatin1String(menuName));
        emit menu->aboutToShow();
        return menu->findChild<QAction*>(QLatin1String(item));
    }

    std::vector<std::string> outputs() {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(m_dir.file("out"))) {
            files.push_back(entry.path().filename().string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    test::TempDir m_dir;
    test::ScopedEnv m_config{"KESTREL_CONFIG_DIR", m_dir.file("config")};
    test::ScopedEnv m_home{"HOME", m_dir.file("home")};
    test::RecordingMessages m_messages;
    std::unique_ptr<TfrmMain> m_window;
};

// Today's profiles keep the first audio track and no subtitle; the archive profile keeps every
// track. The boxes show the row's choice either way.
TEST_F(DVDTracksTest, NewRowsKeepWhatTheProfileKeeps) {
    struct Case {
        int code;
        QString audio;
        QString subtitle;
        std::vector<std::int32_t> audioTracks;
        std::vector<std::int32_t> subtitleTracks;
        const char* note;
    };
    const Case cases[] = {
        {kAvi, "128  English", "Default", {}, {}, "Keeps: Audio 128 English"},
        {kArchive,
         "All audio tracks",
         "All subtitles, as tracks",
         {128, 129},
         {32, 33},
         "Keeps: Audio 128 English, 129 German; subtitles 32 French, 33 Spanish as tracks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        useProfile(c.code);
        if (!m_window) {
            start();
        } else {
            m_window->OpenDVDRoot(kTracksDisc);
        }
        ASSERT_EQ(list().RowCount(), 1);
        EXPECT_EQ(items(audio()), (QStringList{"128  English", "129  German", "All audio tracks"}));
        EXPECT_EQ(items(subtitles()), (QStringList{"32  French", "33  Spanish", "Default",
                                                   "All subtitles, as tracks"}));
        EXPECT_EQ(audio()->currentText(), c.audio);
        EXPECT_EQ(subtitles()->currentText(), c.subtitle);
        EXPECT_EQ(record().AudioTracks, c.audioTracks);
        EXPECT_EQ(record().SubtitleTracks, c.subtitleTracks);
        EXPECT_EQ(record().SubtitleStreamId, 0);
        EXPECT_EQ(note(), QString::fromLatin1(c.note));
    }
}

// A set chosen in the dialog gets an item of its own, which goes again when a box chooses.
TEST_F(DVDTracksTest, TheBoxesFollowTheDialogsChoice) {
    useProfile(kArchive);
    start();
    chooseGermanAndSpanish();
    EXPECT_EQ(record().AudioStreamId, 129);
    EXPECT_TRUE(record().AudioTracks.empty()); // one track is the single stream
    EXPECT_EQ(record().SubtitleTracks, std::vector<std::int32_t>{33});
    EXPECT_EQ(audio()->currentText(), QStringLiteral("129  German"));
    EXPECT_EQ(items(subtitles()).back(), QStringLiteral("1 of 2 tracks"));
    EXPECT_EQ(subtitles()->currentText(), QStringLiteral("1 of 2 tracks"));
    EXPECT_EQ(note(), QStringLiteral("Keeps: Audio 129 German; subtitles 33 Spanish as tracks"));

    subtitles()->setCurrentIndex(subtitles()->findText(QStringLiteral("All subtitles, as tracks")));
    EXPECT_EQ(items(subtitles()),
              (QStringList{"32  French", "33  Spanish", "Default", "All subtitles, as tracks"}));
    EXPECT_EQ(subtitles()->currentText(), QStringLiteral("All subtitles, as tracks"));
    EXPECT_EQ(record().SubtitleTracks, (std::vector<std::int32_t>{32, 33}));

    // The dialog opens on the row's choice.
    TfrmTrackChoice* dialog = openDialog();
    QTreeWidget* audioLines = lines(dialog, "lstAudio");
    QTreeWidget* subtitleLines = lines(dialog, "lstSubtitles");
    EXPECT_FALSE(ticked(audioLines, 0, 0));
    EXPECT_TRUE(ticked(audioLines, 1, 0));
    EXPECT_TRUE(ticked(subtitleLines, 0, TfrmTrackChoice::kTrackColumn));
    EXPECT_TRUE(ticked(subtitleLines, 1, TfrmTrackChoice::kTrackColumn));
    tick(audioLines, 0, 0, true);
    press(dialog, "btnCancel");
    EXPECT_EQ(record().AudioStreamId, 129);
    EXPECT_TRUE(record().AudioTracks.empty());
}

// The lines show the disc's languages and formats; the container limits what can be ticked and
// the dialog says why; one subtitle at most is burnt in, and it is not also a track.
TEST_F(DVDTracksTest, TheDialogOffersWhatTheContainerHolds) {
    struct Case {
        int code;
        bool manyAudio;     // ticking a second audio track keeps both
        bool subtitleBoxes; // subtitles can be tracks
        bool burnBoxes;     // a subtitle can be burnt in
        const char* note;
    };
    const Case cases[] = {
        {kArchive, true, true, false,
         "This profile copies the original streams without re-encoding, so no subtitle can be "
         "burnt into the picture."},
        {kAvi, false, false, true,
         "AVI holds one audio track. AVI holds no subtitle tracks; a subtitle can only be burnt "
         "into the picture."},
        {kMp4, true, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        useProfile(c.code);
        if (!m_window) {
            start();
        }
        TfrmTrackChoice* dialog = openDialog();
        QTreeWidget* audioLines = lines(dialog, "lstAudio");
        QTreeWidget* subtitleLines = lines(dialog, "lstSubtitles");
        ASSERT_EQ(audioLines->topLevelItemCount(), 2);
        ASSERT_EQ(subtitleLines->topLevelItemCount(), 2);
        EXPECT_EQ(lineTexts(audioLines, 0), (QStringList{"128", "English", "AC-3", "stereo"}));
        EXPECT_EQ(lineTexts(audioLines, 1), (QStringList{"129", "German", "AC-3", "mono"}));
        EXPECT_EQ(lineTexts(subtitleLines, 1), (QStringList{"33", "Spanish", ""}));
        auto* limits = dialog->findChild<QLabel*>(QStringLiteral("lblLimits"));
        EXPECT_EQ(limits->text(), QString::fromLatin1(c.note));
        EXPECT_EQ(limits->isVisible(), *c.note != '\0');

        tick(audioLines, 0, 0, true);
        tick(audioLines, 1, 0, true);
        EXPECT_EQ(ticked(audioLines, 0, 0), c.manyAudio);
        EXPECT_TRUE(ticked(audioLines, 1, 0));
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("btnOk"));
        tick(audioLines, 1, 0, false);
        tick(audioLines, 0, 0, false);
        EXPECT_FALSE(ok->isEnabled()); // a title with sound keeps some
        EXPECT_TRUE(limits->text().endsWith(QStringLiteral("Choose at least one audio track.")));
        tick(audioLines, 1, 0, true);
        EXPECT_TRUE(ok->isEnabled());

        for (int line = 0; line < 2; ++line) {
            EXPECT_EQ(hasBox(subtitleLines, line, TfrmTrackChoice::kTrackColumn), c.subtitleBoxes);
            EXPECT_EQ(hasBox(subtitleLines, line, TfrmTrackChoice::kBurnColumn), c.burnBoxes);
        }
        if (c.subtitleBoxes) {
            tick(subtitleLines, 0, TfrmTrackChoice::kTrackColumn, true);
            tick(subtitleLines, 1, TfrmTrackChoice::kTrackColumn, true);
        }
        if (c.burnBoxes) {
            tick(subtitleLines, 0, TfrmTrackChoice::kBurnColumn, true);
            tick(subtitleLines, 1, TfrmTrackChoice::kBurnColumn, true);
            EXPECT_FALSE(ticked(subtitleLines, 0, TfrmTrackChoice::kBurnColumn));
            EXPECT_FALSE(ticked(subtitleLines, 1, TfrmTrackChoice::kTrackColumn));
            EXPECT_EQ(dialog->BurntSubtitle(), 33);
            if (c.subtitleBoxes) {
                // Ticking the burnt subtitle as a track takes it out of the picture.
                tick(subtitleLines, 1, TfrmTrackChoice::kTrackColumn, true);
                EXPECT_EQ(dialog->BurntSubtitle(), 0);
                tick(subtitleLines, 1, TfrmTrackChoice::kBurnColumn, true);
                EXPECT_FALSE(ticked(subtitleLines, 1, TfrmTrackChoice::kTrackColumn));
                tick(subtitleLines, 0, TfrmTrackChoice::kTrackColumn, true);
            }
        }
        press(dialog, "btnOk");
        EXPECT_EQ(record().AudioStreamId, 129);
        EXPECT_EQ(record().SubtitleStreamId, c.burnBoxes ? 33 : 0);
        const std::vector<std::int32_t> tracks = !c.subtitleBoxes ? std::vector<std::int32_t>{}
                                                 : c.burnBoxes    ? std::vector<std::int32_t>{32}
                                                               : std::vector<std::int32_t>{32, 33};
        EXPECT_EQ(record().SubtitleTracks, tracks);
        // The dialog's choice is the row's own: the next profile starts from the same record.
        ChooseTracks(record(), {128}, {}, 0);
    }
}

// A choice made for a container that holds it, then a profile whose container does not: the
// row says what the rip keeps instead of dropping tracks silently.
TEST_F(DVDTracksTest, ARowSaysWhatItsContainerKeeps) {
    useProfile(kArchive);
    start();
    useProfile(kAvi);
    const QString said =
        QStringLiteral("Keeps: Audio 128 English (AVI keeps 1 of 2 audio tracks and none of 2 "
                       "subtitle tracks)");
    EXPECT_EQ(note(), said);
    EXPECT_TRUE(list().topLevelItem(0)->toolTip(0).endsWith(said))
        << list().topLevelItem(0)->toolTip(0).toStdString();
    EXPECT_EQ(record().AudioTracks, (std::vector<std::int32_t>{128, 129})); // the choice stays
    useProfile(kArchive);
    EXPECT_EQ(note(), QStringLiteral("Keeps: Audio 128 English, 129 German; subtitles 32 French, "
                                     "33 Spanish as tracks"));
}

// The context menu's item and the DVD group's box set the same flag of the selected row.
TEST_F(DVDTracksTest, SplitIntoChaptersFromTheMenuAndTheGroup) {
    start();
    QAction* split = menuItem("suiPopupMenu1", "SplitChapters2");
    ASSERT_NE(split, nullptr);
    EXPECT_TRUE(split->isEnabled() && split->isCheckable());
    EXPECT_FALSE(split->isChecked());
    split->trigger();
    EXPECT_TRUE(record().SplitChapters);
    auto* box = child<QCheckBox>("ckSplitChapters");
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(note().endsWith(QStringLiteral(". One file per chapter."))) << note().toStdString();
    box->click();
    EXPECT_FALSE(record().SplitChapters);
    EXPECT_FALSE(menuItem("suiPopupMenu1", "SplitChapters2")->isChecked());
    box->click();
    EXPECT_TRUE(menuItem("suiPopupMenu1", "SplitChapters2")->isChecked());
    EXPECT_TRUE(menuItem("suiPopupMenu1", "ChooseTracks2")->isEnabled());

    // File rows have no chapters to split nor tracks to choose.
    m_window->AddFiles({MediaPath("sample.mp4")});
    ASSERT_EQ(list().RowCount(), 1);
    list().SelectRow(0);
    EXPECT_FALSE(menuItem("suiPopupMenu1", "SplitChapters2")->isEnabled());
    EXPECT_FALSE(menuItem("suiPopupMenu1", "ChooseTracks2")->isEnabled());
    m_window->ChooseTracks1Click();
    EXPECT_EQ(m_window->TrackDialog(), nullptr);
}

// Titles of 5 s, 60 s and 12 s: the 60 s one is selected, shown and marked; all stay listed
// and checked.
TEST_F(DVDTracksTest, TheMainFeatureIsSelectedAndMarked) {
    start(MediaPath("dvd-main"));
    ASSERT_EQ(list().RowCount(), 3);
    EXPECT_EQ(list().SelectedRow(), 1);
    EXPECT_EQ(child<QGroupBox>("suiGroupBox3")->title(), QStringLiteral("DVD Title 2"));
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(list().Checked(row));
        const QTreeWidgetItem* item = list().topLevelItem(row);
        EXPECT_EQ(item->font(0).bold(), row == 1);
        EXPECT_EQ(item->toolTip(0).startsWith(QStringLiteral("Main feature")), row == 1);
        EXPECT_EQ(item->text(0), QStringLiteral("DVD Title %1").arg(row + 1)); // names outputs
    }
}

// The archive profile copies the picture as it is: the settings dialog has nothing to set, the
// picture edits are off with the reason, and a row asking for a drawn-in subtitle is told.
TEST_F(DVDTracksTest, TheArchiveProfileSaysWhatCannotApply) {
    const QString copies = TfrmMain::CopiedStreamsNote();
    for (const int code : {kArchive, kAvi}) {
        SCOPED_TRACE(code);
        const bool archive = code == kArchive;
        useProfile(code);
        if (!m_window) {
            start();
        }
        for (const auto& [menu, item] :
             std::vector<std::pair<const char*, const char*>>{{"Edit2", "Crop1"},
                                                              {"Edit2", "WaterMark1"},
                                                              {"suiPopupMenu1", "Crop2"},
                                                              {"suiPopupMenu1", "WaterMark2"}}) {
            QAction* action = menuItem(menu, item);
            EXPECT_EQ(action->isEnabled(), !archive) << item;
            EXPECT_EQ(action->toolTip() == copies, archive) << item;
        }

        m_window->btnSettingsClick();
        auto* dialog = m_window->findChild<TfrmSettings*>(QStringLiteral("frmSettings"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("lblCopiesStreams"))->isVisible(),
                  archive);
        EXPECT_EQ(
            dialog->findChild<QWidget*>(QStringLiteral("EncodingParameterGroups"))->isEnabled(),
            !archive);
        if (archive) {
            QDir().mkpath(QStringLiteral(KESTREL_SCREENSHOT_DIR));
            EXPECT_TRUE(dialog->grab().save(
                QStringLiteral(KESTREL_SCREENSHOT_DIR "/settings-archive.png")));
        }
        dialog->btnCancelClick();
    }
    // Reached without the menus, the commands say it too.
    useProfile(kArchive);
    m_messages.Texts.clear();
    m_window->Crop1Click();
    m_window->WaterMark1Click();
    EXPECT_EQ(m_window->CropDialog(), nullptr);
    EXPECT_EQ(m_window->WaterMarkDialog(), nullptr);
    EXPECT_EQ(m_messages.Texts, std::vector<std::string>(2, copies.toStdString()));

    subtitles()->setCurrentIndex(0); // 32 drawn into the picture
    EXPECT_TRUE(note().startsWith(QStringLiteral(
        "The profile copies the original streams without re-encoding, so its subtitle drawn into "
        "the picture cannot be applied")))
        << note().toStdString();
}

// What the main window's batch writes with the archive profile, probed: every track with its
// language and the title's chapters; a set from the dialog; nothing beyond the first audio.
TEST_F(DVDTracksTest, TheBatchKeepsTheChosenTracks) {
    useProfile(kArchive);
    start();
    struct Case {
        const char* name;
        std::function<void()> choose;
        std::vector<std::string> streams; // kind and language, in the file's order
    };
    const Case cases[] = {
        {"all", [] {}, {"video,", "audio,eng", "audio,ger", "subtitle,fre", "subtitle,spa"}},
        {"chosen set",
         [this] { chooseGermanAndSpanish(); },
         {"video,", "audio,ger", "subtitle,spa"}},
        {"none",
         [this] {
             audio()->setCurrentIndex(0);
             subtitles()->setCurrentIndex(subtitles()->findText(QStringLiteral("Default")));
         },
         {"video,", "audio,eng"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir.file("out"));
        fs::create_directories(m_dir.file("out"));
        m_window->OpenDVDRoot(kTracksDisc);
        c.choose();
        m_window->btnStartClick();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->BatchRun().Running(); }, 120000));
        EXPECT_TRUE(m_messages.Texts.empty()) << m_messages.Texts.front();
        EXPECT_EQ(list().Text(0, list().ProgressColumn()), QStringLiteral("100%"))
            << list().topLevelItem(0)->toolTip(list().ProgressColumn()).toStdString();
        ASSERT_EQ(outputs(), std::vector<std::string>{"DVD Title 1_(new).mkv"});
        const std::string output = m_dir.file("out/DVD Title 1_(new).mkv");
        std::istringstream probed(test::RunCommand(
            "ffprobe -v error -show_entries stream=codec_type:stream_tags=language -of csv=p=0 '" +
            output + "'"));
        std::vector<std::string> streams;
        for (std::string line; std::getline(probed, line);) {
            streams.push_back(line);
        }
        EXPECT_EQ(streams, c.streams);
        const std::string chapters = test::RunCommand(
            "ffprobe -v error -show_chapters -of csv=p=0 '" + output + "' | wc -l");
        EXPECT_EQ(std::stoi(chapters), 3);
    }
}

TEST_F(DVDTracksTest, GrabsTheDVDGroupAndTheDialog) {
    useProfile(kAvi);
    start();
    audio()->setCurrentIndex(audio()->findText(QStringLiteral("All audio tracks")));
    QDir().mkpath(QStringLiteral(KESTREL_SCREENSHOT_DIR));
    EXPECT_TRUE(child<QGroupBox>("suiGroupBox3")
                    ->grab()
                    .save(QStringLiteral(KESTREL_SCREENSHOT_DIR "/dvd-tracks-group.png")));
    TfrmTrackChoice* dialog = openDialog();
    EXPECT_TRUE(dialog->grab().save(QStringLiteral(KESTREL_SCREENSHOT_DIR "/track-dialog.png")));
    press(dialog, "btnCancel");
    useProfile(kArchive);
    dialog = openDialog();
    EXPECT_TRUE(
        dialog->grab().save(QStringLiteral(KESTREL_SCREENSHOT_DIR "/track-dialog-archive.png")));
    press(dialog, "btnCancel");
}

} // namespace
} // namespace kestrel
