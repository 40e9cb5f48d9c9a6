// The Edit and context menus' crop and trim commands: their enabling, what they do without a
// selection, and both dialogs grabbed while playing in two themes.
#include "EditingTestSupport.h"
#include "editing/WinCrop.h"
#include "editing/WinTrim.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPointer>

namespace kestrel {
namespace {

class EditCommandsTest : public test::EditingWindowTest {
protected:
    // Whether the menu's crop and trim items are enabled once it opens.
    std::pair<bool, bool> cropAndTrim(const char* menuName, const char* crop, const char* trim) {
        auto* menu = m_window->findChild<QMenu*>(QLatin1String(menuName));
        // The menu's show signal runs the window's enabling code before the items are read. An
        // item not found by name reads as disabled.
        emit menu->aboutToShow();
        bool cropOn = false;
        bool trimOn = false;
        for (QAction* action : menu->actions()) {
            cropOn = action->objectName() == QLatin1String(crop) ? action->isEnabled() : cropOn;
            trimOn = action->objectName() == QLatin1String(trim) ? action->isEnabled() : trimOn;
        }
        return {cropOn, trimOn};
    }
};

TEST_F(EditCommandsTest, TrimIsEnabledAsCropIsInBothMenus) {
    struct Case {
        const char* name;
        int rows;
        int selected;
        bool enabled;
    };
    const Case cases[] = {
        {"EmptyList", 0, -1, false}, {"NoSelection", 1, -1, false}, {"SelectedRow", 1, 0, true}};
    for (const Case& c : cases) {
        // Cases share one window and run in order, so the file is added once, at the first case
        // that needs a row.
        if (c.rows > 0 && list().RowCount() == 0) {
            addFiles({test::MediaPath("sample.mp4")});
        }
        // Selecting -1 clears the selection.
        list().SelectRow(c.selected);
        EXPECT_EQ(cropAndTrim("Edit2", "Crop1", "Trim1"), std::make_pair(c.enabled, c.enabled))
            << c.name;
        EXPECT_EQ(cropAndTrim("suiPopupMenu1", "Crop2", "Trim2"),
                  std::make_pair(c.enabled, c.enabled))
            << c.name;
    }
}

TEST_F(EditCommandsTest, WithoutASelectionTheCommandsDoNothing) {
    addFiles({test::MediaPath("sample.mp4")});
    list().SelectRow(-1);
    // The context menu's commands with no selection make neither dialog.
    m_window->Crop2Click();
    m_window->Trim2Click();
    EXPECT_EQ(m_window->CropDialog(), nullptr);
    EXPECT_EQ(m_window->TrimDialog(), nullptr);
}

TEST_F(EditCommandsTest, TheCropDialogIsMadeAnewAndTheTrimDialogKept) {
    addFiles({test::MediaPath("sample.mp4")});
    m_window->Crop1Click();
    // QPointer turns null once the dialog it tracks is deleted.
    QPointer<TfrmCrop> first = m_window->CropDialog();
    ASSERT_TRUE(waitFor([&] { return first->SourceOpen(); }));
    first->btnCancelClick();
    m_window->Crop2Click();
    // By the time the next crop command returns, the first dialog has been destroyed.
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(m_window->CropDialog(), nullptr);
    ASSERT_TRUE(waitFor([&] { return m_window->CropDialog()->SourceOpen(); }));
    m_window->CropDialog()->btnCancelClick();

    m_window->Trim1Click();
    TfrmTrim* trim = m_window->TrimDialog();
    ASSERT_TRUE(waitFor([&] { return trim->SourceOpen(); }));
    trim->btnCancelClick();
    m_window->Trim2Click();
    // The trim command reuses the same dialog object.
    EXPECT_EQ(m_window->TrimDialog(), trim);
    ASSERT_TRUE(waitFor([&] { return trim->SourceOpen(); }));
    trim->btnCancelClick();
}

// Both dialogs while they play, in the default theme and in "Orange", for a look by eye.
TEST_F(EditCommandsTest, Screenshots) {
    QDir().mkpath(QStringLiteral(KESTREL_SCREENSHOT_DIR));
    addFiles({test::MediaPath("sample.mp4")});
    for (int skin : {0, 2}) {
        m_window->ChooseSkin(skin);
        // Preset margins make the screenshot show an inset rectangle.
        list().Record(0).CropUpValue = 20;
        list().Record(0).CropLeftValue = 30;
        m_window->Crop1Click();
        TfrmCrop* crop = m_window->CropDialog();
        ASSERT_TRUE(waitFor([&] { return crop->SourceOpen(); }));
        // Waits until playback has passed 500000 on the player's clock, so the grab shows a
        // playing picture.
        ASSERT_TRUE(waitFor([&] { return crop->Player().CurrentPosition() > 500000; }));
        QTest::qWait(250); // two timer ticks: the picture is in the area
        EXPECT_TRUE(
            crop->grab().save(QStringLiteral(KESTREL_SCREENSHOT_DIR "/crop-skin%1.png").arg(skin)));
        crop->btnCancelClick();

        // Trim values are set before opening so the trim dialog starts on a selection.
        list().Record(0).TrimStart = 500000;
        list().Record(0).TrimLength = 1000000;
        m_window->Trim1Click();
        TfrmTrim* trim = m_window->TrimDialog();
        ASSERT_TRUE(waitFor([&] { return trim->SourceOpen(); }));
        ASSERT_TRUE(waitFor([&] { return trim->Player().CurrentPosition() > 500000; }));
        QTest::qWait(100);
        EXPECT_TRUE(
            trim->grab().save(QStringLiteral(KESTREL_SCREENSHOT_DIR "/trim-skin%1.png").arg(skin)));
        trim->btnCancelClick();
    }
}

} // namespace
} // namespace kestrel
