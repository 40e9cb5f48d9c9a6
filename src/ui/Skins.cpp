// The seven colour themes of the program's windows.
#include "Skins.h"

#include <QCoreApplication>

#include <array>

namespace kestrel {
namespace {

// Each colour is a "#RRGGBB" string. The fields are listed in the same order as the %1..%5
// placeholders of SkinStyleSheet: face, accent, highlight, text, tint.
struct TSkin {
    const char* name;
    const char* face;      // window and group backgrounds
    const char* accent;    // menu bar, buttons, group titles
    const char* highlight; // hovered and pressed buttons, selected menu items
    const char* text;      // text on the accent colour
    const char* tint;      // odd rows of the source list
};

// The position in this table is the skin number. kSkinCount fixes the table's size.
// QT_TRANSLATE_NOOP keeps the names in English here and only marks them for translation.
constexpr std::array<TSkin, kSkinCount> kSkins{{
    {QT_TRANSLATE_NOOP("kestrel::Skins", "Default"), "#EEF1FA", "#C9D4EE", "#A9BCE6", "#102050",
     "#E2E6F6"},
    {QT_TRANSLATE_NOOP("kestrel::Skins", "Gray"), "#F0F0F0", "#D4D4D4", "#B8B8B8", "#202020",
     "#ECECEC"},
    {QT_TRANSLATE_NOOP("kestrel::Skins", "Orange"), "#FBF6EA", "#F2D9A4", "#EDC070", "#4A2C00",
     "#F8F2E0"},
    {QT_TRANSLATE_NOOP("kestrel::Skins", "Purple"), "#F8EEF5", "#E3C3DA", "#D2A0C4", "#40103A",
     "#F6E6F1"},
    {QT_TRANSLATE_NOOP("kestrel::Skins", "Red"), "#FAEEEE", "#EDBDBD", "#E09696", "#4A0A0A",
     "#F7E1E1"},
    {QT_TRANSLATE_NOOP("kestrel::Skins", "Green"), "#EEFAEE", "#BDE6BB", "#96D693", "#0C3A0A",
     "#E2F7E1"},
    {QT_TRANSLATE_NOOP("kestrel::Skins", "Light blue"), "#EEF6FA", "#BFDFEE", "#97CBE3", "#0A3248",
     "#E1F0F7"},
}};

// An out-of-range index, such as -1 or 7, falls back to skin 0, "Default".
const TSkin& skin(int index) {
    return kSkins[static_cast<std::size_t>(index >= 0 && index < kSkinCount ? index : 0)];
}

} // namespace

// The context must equal the one given to QT_TRANSLATE_NOOP above. Otherwise the lookup misses and
// the English name shows.
QString SkinName(int index) {
    return QCoreApplication::translate("kestrel::Skins", skin(index).name);
}

QString SkinStyleSheet(int index) {
    // The five colours fill %1 face, %2 accent, %3 highlight, %4 text and %5 tint in one arg()
    // call. Disabled text (#666666), white input fields and the tooltip colours are the same in
    // every skin.
    const TSkin& s = skin(index);
    // Every colour is set here, text with its background: a text colour taken from the desktop's
    // palette (white under a dark theme) would be unreadable on the skins' light backgrounds.
    return QStringLiteral(
               "QMainWindow, QDialog { background: %1; color: %4; }"
               "QMainWindow *, QDialog * { color: %4; }"
               "QMainWindow *:disabled, QDialog *:disabled { color: #666666; }"
               "QMenuBar { background: %2; color: %4; }"
               "QMenuBar::item:selected, QMenu::item:selected { background: %3; color: %4; }"
               "QMenu { background: %1; color: %4; border: 1px solid %3; }"
               "QMenu::item:disabled { color: #666666; }"
               "QPushButton { background: %2; color: %4; border: 1px solid %3; "
               "border-radius: 3px; padding: 3px 10px; }"
               "QPushButton:hover { background: %3; }"
               "QPushButton:disabled { color: #666666; background: %1; }"
               "QGroupBox { border: 1px solid %3; border-radius: 4px; margin-top: 8px; "
               "padding-top: 6px; }"
               "QGroupBox::title { subcontrol-origin: margin; left: 8px; color: %4; }"
               "QTreeWidget, QTreeView, QListWidget, QListView, QTableView { background: white; "
               "color: black; alternate-background-color: %5; "
               "selection-background-color: %3; selection-color: %4; }"
               "QHeaderView::section { background: %2; color: %4; border: 0; "
               "border-right: 1px solid %3; padding: 2px 4px; }"
               "QLineEdit, QComboBox, QAbstractSpinBox, QTextEdit, QPlainTextEdit { "
               "background: white; color: black; border: 1px solid %3; padding: 1px 3px; "
               "selection-background-color: %3; selection-color: %4; }"
               "QLineEdit:disabled, QComboBox:disabled, QAbstractSpinBox:disabled { "
               "background: %1; color: #666666; }"
               "QComboBox QAbstractItemView { background: white; color: black; "
               "selection-background-color: %3; selection-color: %4; }"
               "QTabWidget::pane { background: %1; border: 1px solid %3; }"
               "QTabBar::tab { background: %2; color: %4; border: 1px solid %3; "
               "padding: 3px 10px; }"
               "QTabBar::tab:selected { background: %1; }"
               "QToolTip { background: #FFFFE1; color: black; border: 1px solid #767676; }"
               "QProgressBar { background: white; color: black; border: 1px solid %3; "
               "text-align: center; }"
               "QProgressBar::chunk { background: %3; }")
        .arg(QLatin1String(s.face), QLatin1String(s.accent), QLatin1String(s.highlight),
             QLatin1String(s.text), QLatin1String(s.tint));
}

// Unlike SkinName and SkinStyleSheet, an out-of-range index here gives a fixed grey, not skin 0's
// tint.
QColor SkinListTint(int index) {
    if (index < 0 || index >= kSkinCount) {
        return QColor(0xEB, 0xEB, 0xEB);
    }
    return QColor(QLatin1String(kSkins[static_cast<std::size_t>(index)].tint));
}

} // namespace kestrel
