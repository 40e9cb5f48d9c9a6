// Every skin under a dark and a light desktop palette: each text a window shows is measured on
// the drawn pixels against its own background, and none may fall under a contrast of 4.5:1.
#include "ui/Skins.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOption>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <map>

namespace kestrel {
namespace {

// Converts one colour to relative luminance by linearising each sRGB channel and weighting it,
// with green weighted most; pure black gives 0 and pure white gives 1.
double luminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

// Returns a contrast ratio between 1 and 21 that does not depend on argument order. For example,
// white against black is (1 + 0.05) / (0 + 0.05) = 21, and white against the dark window colour
// 0x303030 (luminance about 0.0295) is about 1.05 / 0.0795, or 13.2.
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The area's most frequent colour is its background; its text is the colour farthest from it.
double textContrast(const QImage& picture, const QRect& area) {
    std::map<QRgb, int> counts;
    // Clipping to the image keeps pixel() in range when a style reports a rectangle that reaches
    // past the grabbed dialog.
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // Forcing the alpha bits to opaque makes pixels that differ only in alpha count as one
            // colour.
            ++counts[picture.pixel(x, y) | 0xFF000000u];
        }
    }
    QRgb background = 0;
    int most = 0;
    // The comparison is strict and the map is ordered by QRgb value, so on a tie the lowest colour
    // value becomes the background.
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            most = count;
            background = colour;
        }
    }
    // Starting at 1 means an area with a single colour, or an empty area where background stays 0,
    // scores exactly 1 and fails the 4.5 check. Anti-aliased edge pixels also take part, but only
    // the largest ratio is kept.
    double best = 1;
    for (const auto& [colour, count] : counts) {
        best = std::max(best, contrast(colour, background));
    }
    return best;
}

QPalette darkPalette() {
    QPalette p;
    const QColor window(0x30, 0x30, 0x30);
    const QColor base(0x20, 0x20, 0x20);
    // The single-colour setColor overload sets every colour group, so disabled and inactive
    // widgets also get these colours.
    for (const auto role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase}) {
        p.setColor(role, window);
    }
    p.setColor(QPalette::Base, base);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                            QPalette::BrightText, QPalette::HighlightedText}) {
        p.setColor(role, Qt::white);
    }
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    return p;
}

// A dialog with one of each kind of control the windows use, each with a text.
struct TSampleWindow {
    // The dialog member is constructed before this body runs, so it can parent each widget. The
    // widgets are owned by the dialog and deleted with it, which is why the pointer members are
    // never freed here.
    TSampleWindow() {
        auto* layout = new QVBoxLayout(&dialog);
        label = new QLabel(QStringLiteral("Output Folder: MMMM"), &dialog);
        group = new QGroupBox(QStringLiteral("DVD Title MMMM"), &dialog);
        auto* inner = new QVBoxLayout(group);
        check = new QCheckBox(QStringLiteral("Shut down MMMM"), group);
        inner->addWidget(check);
        button = new QPushButton(QStringLiteral("Start MMMM"), &dialog);
        disabled = new QPushButton(QStringLiteral("Settings MMMM"), &dialog);
        // A disabled button is included so the skin's disabled-text colours are measured too.
        disabled->setEnabled(false);
        edit = new QLineEdit(QStringLiteral("/home/user/kestrel"), &dialog);
        combo = new QComboBox(&dialog);
        combo->addItem(QStringLiteral("MPEG-4 Video MMMM"));
        spin = new QSpinBox(&dialog);
        spin->setRange(0, 99999);
        // The value lies inside the range set just before, so the spin box shows all five digits.
        spin->setValue(88888);
        tree = new QTreeWidget(&dialog);
        tree->setHeaderLabels({QStringLiteral("Source MMMM")});
        new QTreeWidgetItem(tree, {QStringLiteral("clip MMMM.mp4")});
        auto* selected = new QTreeWidgetItem(tree, {QStringLiteral("title MMMM")});
        // Making the second row current gives it the selection colours, which textAreas measures
        // as "selected list row".
        tree->setCurrentItem(selected);
        tabs = new QTabBar(&dialog);
        tabs->addTab(QStringLiteral("Crop MMMM"));
        tabs->addTab(QStringLiteral("Effect MMMM"));
        for (QWidget* each : std::initializer_list<QWidget*>{label, group, button, disabled, edit,
                                                             combo, spin, tree, tabs}) {
            layout->addWidget(each);
        }
        // A fixed size keeps every widget's geometry, and so every measured rectangle, the same
        // across skins and palettes.
        dialog.resize(360, 520);
    }

    // Where each text is drawn, in the dialog's coordinates.
    std::vector<std::pair<const char*, QRect>> textAreas() const {
        // Maps a widget-local rectangle into dialog coordinates, matching the pixel coordinates of
        // the grabbed dialog image.
        const auto in = [&](const QWidget* widget, QRect rect) {
            return QRect(widget->mapTo(&dialog, rect.topLeft()), rect.size());
        };
        // These style options are filled from the live widgets, so the rectangles are only
        // meaningful after the dialog has been shown and laid out.
        QStyleOptionButton checkOption;
        checkOption.initFrom(check);
        QStyleOptionGroupBox groupOption;
        groupOption.initFrom(group);
        groupOption.text = group->title();
        groupOption.subControls = QStyle::SC_GroupBoxLabel;
        QStyleOptionComboBox comboOption;
        comboOption.initFrom(combo);
        QStyleOptionSpinBox spinOption;
        spinOption.initFrom(spin);
        QTreeWidgetItem* first = tree->topLevelItem(0);
        QTreeWidgetItem* second = tree->topLevelItem(1);
        // Rectangles shrunk with adjusted(3, 3, -3, -3) lose 3 pixels on every side, for example
        // 100x30 becomes 94x24 at offset (3, 3), so frame borders are not taken for text.
        return {
            {"label", in(label, label->rect())},
            {"group title", in(group, group->style()->subControlRect(QStyle::CC_GroupBox,
                                                                     &groupOption,
                                                                     QStyle::SC_GroupBoxLabel,
                                                                     group))},
            {"check box", in(check, check->style()->subElementRect(QStyle::SE_CheckBoxContents,
                                                                    &checkOption, check))},
            {"button", in(button, button->rect().adjusted(3, 3, -3, -3))},
            {"disabled button", in(disabled, disabled->rect().adjusted(3, 3, -3, -3))},
            {"line edit", in(edit, edit->rect().adjusted(3, 3, -3, -3))},
            {"combo box", in(combo, combo->style()->subControlRect(QStyle::CC_ComboBox,
                                                                   &comboOption,
                                                                   QStyle::SC_ComboBoxEditField,
                                                                   combo))},
            {"spin box", in(spin, spin->style()->subControlRect(QStyle::CC_SpinBox, &spinOption,
                                                                QStyle::SC_SpinBoxEditField,
                                                                spin))},
            {"list row", in(tree->viewport(), tree->visualItemRect(first))},
            {"selected list row", in(tree->viewport(), tree->visualItemRect(second))},
            {"list header", in(tree->header(), tree->header()->rect().adjusted(2, 2, -2, -2))},
            {"tab", in(tabs, tabs->tabRect(0).adjusted(3, 3, -3, -3))},
            {"other tab", in(tabs, tabs->tabRect(1).adjusted(3, 3, -3, -3))},
        };
    }

    QDialog dialog;
    QLabel* label;
    QGroupBox* group;
    QCheckBox* check;
    QPushButton* button;
    QPushButton* disabled;
    QLineEdit* edit;
    QComboBox* combo;
    QSpinBox* spin;
    QTreeWidget* tree;
    QTabBar* tabs;
};

class SkinContrastTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The application palette is saved so TearDown can restore it and later tests are not
        // affected by this one.
        m_saved = QApplication::palette();
        // A true parameter installs the dark palette; false builds a light palette from white.
        QApplication::setPalette(GetParam() ? darkPalette() : QPalette(Qt::white));
    }
    void TearDown() override { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

TEST_P(SkinContrastTest, EveryTextIsReadableOnItsBackground) {
    for (int skin = 0; skin < kSkinCount; ++skin) {
        // Adds the skin name to any failure message reported inside this loop iteration.
        SCOPED_TRACE(SkinName(skin).toStdString());
        // A new window is built for each skin, so no style sheet carries over from the previous
        // skin.
        TSampleWindow window;
        window.dialog.setStyleSheet(SkinStyleSheet(skin));
        window.dialog.show();
        // Lets pending show and layout events run so that grab() captures the laid-out, styled
        // dialog.
        QApplication::processEvents();
        const QImage picture = window.dialog.grab().toImage();
        QDir().mkpath(QStringLiteral(KESTREL_SCREENSHOT_DIR));
        // Each shot is named by skin index and palette, such as skin2-dark.png, and mkpath above
        // creates the folder if it is missing.
        picture.save(QStringLiteral(KESTREL_SCREENSHOT_DIR "/skin%1-%2.png")
                         .arg(skin)
                         .arg(GetParam() ? QStringLiteral("dark") : QStringLiteral("light")));
        for (const auto& [what, area] : window.textAreas()) {
            // EXPECT rather than ASSERT lets every area of every skin be checked, and each failure
            // names its area.
            EXPECT_GE(textContrast(picture, area), 4.5) << what;
        }
    }
}

// Runs the test once per palette and names the instances Dark and Light in place of numeric
// indices.
INSTANTIATE_TEST_SUITE_P(Palettes, SkinContrastTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Dark" : "Light");
                         });

} // namespace
} // namespace kestrel
