// The watermark dialog's layer list and the controls of the selected layer.
#include "WinWaterMark.h"

#include "LayerView.h"
#include "QtLayerSource.h"
#include "common/TimeText.h"
#include "ui/ColorBox.h"
#include "ui/CoreTexts.h"
#include "ui/TrackBar2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>

namespace kestrel {
namespace {

// A row of Kind 1 is a picture and uses the Image fields; every other kind is treated as text and
// uses the Text fields, so a text row's picture fields are never read here.
TPixelRect layerRect(const TWmRec& row) {
    return row.Kind == 1 ? TPixelRect{row.ImageLeft, row.ImageTop, row.ImageWidth, row.ImageHeight}
                         : TPixelRect{row.TextLeft, row.TextTop, row.TextWidth, row.TextHeight};
}

// Writes only the four fields of the row's own kind; the other kind's fields keep whatever they
// held.
void setLayerRect(TWmRec& row, const TPixelRect& rect) {
    if (row.Kind == 1) {
        row.ImageLeft = rect.Left, row.ImageTop = rect.Top;
        row.ImageWidth = rect.Width, row.ImageHeight = rect.Height;
    } else {
        row.TextLeft = rect.Left, row.TextTop = rect.Top;
        row.TextWidth = rect.Width, row.TextHeight = rect.Height;
    }
}

// Returns a reference so callers can both read the slider's value from the row and store a new one
// into the right field.
std::int32_t& opacityOf(TWmRec& row) {
    return row.Kind == 1 ? row.ImageOpacity : row.TextOpacity;
}

// The small mark of a row's kind: a letter for a text, a landscape for a picture.
QIcon kindIcon(int kind) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (kind == 1) {
        painter.setPen(Qt::darkGray);
        painter.setBrush(QColor(200, 225, 255));
        painter.drawRect(1, 2, 13, 11);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(60, 140, 60));
        painter.drawPolygon(QPolygon({QPoint(2, 13), QPoint(7, 6), QPoint(13, 13)}));
    } else {
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(14);
        painter.setFont(font);
        painter.setPen(Qt::darkBlue);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("T"));
    }
    return QIcon(pixmap);
}

// A picture's row names its file; the whole path is in the row's tip.
QString rowCaption(const TWmRec& row) {
    return row.Kind == 1 ? QFileInfo(QString::fromStdString(row.ImageFile)).fileName()
                         : QString::fromStdString(row.Text);
}

// Shared by new items and by refreshRow, so a renamed text or a swapped row gets the same icon,
// caption and tip as a freshly added one.
void describe(QListWidgetItem& item, const TWmRec& row) {
    item.setIcon(kindIcon(row.Kind));
    item.setText(rowCaption(row));
    item.setToolTip(QString::fromStdString(row.Kind == 1 ? row.ImageFile : row.Text));
}

// Owned by the list it is added to.
QListWidgetItem* makeItem(const TWmRec& row) {
    auto* item = new QListWidgetItem;
    describe(*item, row);
    return item;
}

} // namespace

// Selection signals fired by clear and addItem are ignored through m_updating; m_selected ends at
// -1, so a caller must call rowSelect to show a row.
void TfrmWaterMark::fillList() {
    m_updating = true;
    lsbox->clear();
    for (const TWmRec& row : m_rows) {
        lsbox->addItem(makeItem(row));
    }
    m_selected = -1;
    m_updating = false;
}

void TfrmWaterMark::appendRow(const TWmRec& row) {
    // The vector grows before the item is added, so the list and m_rows keep equal length and
    // index i names the same layer in both.
    m_rows.push_back(row);
    m_updating = true;
    lsbox->addItem(makeItem(row));
    m_updating = false;
}

void TfrmWaterMark::refreshRow(int row) {
    // The index must be valid in both lsbox and m_rows.
    describe(*lsbox->item(row), m_rows[row]);
}

void TfrmWaterMark::enableTextControls(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             suiFontCmb, suiFontSizeCmb, suiColorBoxcmb, suiChkBold, suiChkItalic, suiChkUnderline,
             suiChkStrikeOut, rb1, rb2}) {
        control->setEnabled(enabled);
    }
    // The background colour box is usable only for a text row with the filled-background radio
    // checked; backgroundClick keeps this in step when the radio changes.
    suiColorBoxbackground->setEnabled(enabled && rb1->isChecked());
}

TWmFont TfrmWaterMark::controlsFont() const {
    TWmFont font;
    font.Name = suiFontCmb->currentFont().family().toStdString();
    // The size list starts at 7: index 0 gives 7 and index 5 gives 12, and no current item (-1)
    // also gives 7. rowSelect inverts this with a clamp to 7..70.
    font.Size = 7 + std::max(suiFontSizeCmb->currentIndex(), 0);
    font.Styles =
        static_cast<std::uint8_t>((suiChkBold->isChecked() ? TWmFont::Bold : 0) |
                                  (suiChkItalic->isChecked() ? TWmFont::Italic : 0) |
                                  (suiChkUnderline->isChecked() ? TWmFont::Underline : 0) |
                                  (suiChkStrikeOut->isChecked() ? TWmFont::StrikeOut : 0));
    font.Color = suiColorBoxcmb->Color();
    return font;
}

void TfrmWaterMark::showPosition(const TWmRec& row) {
    const TPixelRect rect = layerRect(row);
    // The flag is restored rather than cleared because rowSelect calls this while already
    // updating. While it is set, the slider handlers only echo the value into their edit box and
    // leave the row alone.
    const bool updating = m_updating;
    m_updating = true;
    trcTextHoriz->setValue(rect.Left);
    trcTextVert->setValue(rect.Top);
    m_updating = updating;
    edtHoriz->setText(QString::number(rect.Left));
    edtVert->setText(QString::number(rect.Top));
}

void TfrmWaterMark::rowSelect(int row) {
    // currentRow is -1 when the list has no current item, and any index outside m_rows also ends
    // as -1, which means no selection.
    m_selected = row >= 0 && row < static_cast<int>(m_rows.size()) ? row : -1;
    m_updating = true;
    lsbox->setCurrentRow(m_selected);
    ImgView->SetSelected(m_selected);
    if (m_selected < 0) {
        lsbox->clearSelection();
        m_updating = false;
        return;
    }
    TWmRec& selected = m_rows[m_selected];
    showPosition(selected);
    trcTextTran->setValue(opacityOf(selected));
    edtTran->setText(QString::number(opacityOf(selected)));
    // Set in the order that lets both thumbs reach their values.
    if (selected.StartSecond >= trcRange->Upper()) {
        trcRange->SetUpper(selected.EndSecond);
        trcRange->SetLower(selected.StartSecond);
    } else {
        trcRange->SetLower(selected.StartSecond);
        trcRange->SetUpper(selected.EndSecond);
    }
    if (m_open) {
        // Before the source's length is known the bar cannot hold the window.
        selected.StartSecond = trcRange->Lower();
        selected.EndSecond = trcRange->Upper();
    }
    edtStart->setText(QString::fromStdString(FormatDuration(selected.StartSecond)));
    edtEnd->setText(QString::fromStdString(FormatDuration(selected.EndSecond)));
    trcTextHoriz->setEnabled(true);
    trcTextVert->setEnabled(true);
    // Font, colours, styles and background are loaded only for text rows; a picture row leaves
    // them at their last values, disabled below.
    if (selected.Kind == 0) {
        suiColorBoxbackground->SetColor(selected.BackColor);
        suiColorBoxcmb->SetColor(selected.Font.Color);
        suiFontSizeCmb->setCurrentIndex(std::clamp(selected.Font.Size, 7, 70) - 7);
        // An empty name keeps whatever font the combo shows.
        if (!selected.Font.Name.empty()) {
            suiFontCmb->setCurrentFont(QFont(QString::fromStdString(selected.Font.Name)));
        }
        rb1->setChecked(selected.HasBackColor);
        rb2->setChecked(!selected.HasBackColor);
        suiChkBold->setChecked((selected.Font.Styles & TWmFont::Bold) != 0);
        suiChkItalic->setChecked((selected.Font.Styles & TWmFont::Italic) != 0);
        suiChkUnderline->setChecked((selected.Font.Styles & TWmFont::Underline) != 0);
        suiChkStrikeOut->setChecked((selected.Font.Styles & TWmFont::StrikeOut) != 0);
    }
    enableTextControls(selected.Kind == 0);
    m_updating = false;
}

void TfrmWaterMark::lsboxClick() {
    edt1->hide();
    rowSelect(lsbox->currentRow());
}

void TfrmWaterMark::lsboxDblClick() {
    // Only text rows can be edited in place; pictures have no text to change.
    if (m_selected < 0 || m_rows[m_selected].Kind != 0) {
        return;
    }
    // The editor is laid over the selected item's rectangle, offset by the list's frame so it
    // lines up with the item.
    const QRect place = lsbox->visualItemRect(lsbox->item(m_selected));
    edt1->setGeometry(21, place.top() + lsbox->frameWidth(), lsbox->width() - 25, 20);
    edt1->setText(QString::fromStdString(m_rows[m_selected].Text));
    edt1->show();
    edt1->raise();
    edt1->setFocus();
    edt1->selectAll();
}

void TfrmWaterMark::edt1Change() {
    if (m_selected < 0 || m_rows[m_selected].Kind != 0) {
        return;
    }
    // Each keystroke renames the row, updates its list caption, and through AddText measures its
    // box again and redraws the preview.
    m_rows[m_selected].Text = edt1->text().toStdString();
    refreshRow(m_selected);
    AddText();
}

void TfrmWaterMark::edt1Exit() {
    edt1->hide();
}

// Shared by every text control: colour, style and background are stored by their own handlers
// first, and here the name and size are copied from the controls. A row with empty text keeps its
// old box size.
void TfrmWaterMark::AddText() {
    if (m_selected < 0 || m_rows[m_selected].Kind != 0) {
        return;
    }
    TWmRec& row = m_rows[m_selected];
    const TWmFont font = controlsFont();
    row.Font.Name = font.Name;
    row.Font.Size = font.Size;
    if (!row.Text.empty()) {
        // A new box the size of the text; the left, top and opacity stay.
        const QSize extent = TextExtent(row.Font, QString::fromStdString(row.Text));
        row.TextWidth = extent.width();
        row.TextHeight = extent.height();
    }
    publishPlan();
}

void TfrmWaterMark::fontChange() {
    // rowSelect fills the font controls while m_updating is set; without this check AddText would
    // copy a half-loaded name and size into the row.
    if (!m_updating) {
        AddText();
    }
}

void TfrmWaterMark::suiColorBoxcmbChange() {
    if (m_updating || m_selected < 0 || m_rows[m_selected].Kind != 0) {
        return;
    }
    m_rows[m_selected].Font.Color = suiColorBoxcmb->Color();
    AddText();
}

void TfrmWaterMark::suiColorBoxbackgroundChange() {
    if (m_updating || m_selected < 0 || m_rows[m_selected].Kind != 0) {
        return;
    }
    m_rows[m_selected].BackColor = suiColorBoxbackground->Color();
    AddText();
}

void TfrmWaterMark::styleClick(std::uint8_t style, bool on) {
    if (m_updating || m_selected < 0 || m_rows[m_selected].Kind != 0) {
        return;
    }
    std::uint8_t& styles = m_rows[m_selected].Font.Styles;
    // For example, with Bold and Italic set, clearing Italic leaves only Bold.
    styles = static_cast<std::uint8_t>(on ? styles | style : styles & ~style);
    AddText();
}

void TfrmWaterMark::backgroundClick(bool filled) {
    // Enabling happens even during updating, so the colour box follows the radio when rowSelect
    // sets it.
    suiColorBoxbackground->setEnabled(filled);
    if (m_updating || m_selected < 0 || m_rows[m_selected].Kind != 0) {
        return;
    }
    m_rows[m_selected].HasBackColor = filled;
    // Turning the background on takes the colour the box currently shows.
    m_rows[m_selected].BackColor = suiColorBoxbackground->Color();
    AddText();
}

void TfrmWaterMark::btnAddTextClick() {
    edt1->hide();
    TWmRec row;
    row.Kind = 0;
    row.Text = tr("Add Text").toStdString();
    row.Font = controlsFont();
    const QSize extent = TextExtent(row.Font, QString::fromStdString(row.Text));
    // The box is centred on the frame: a 720x576 frame and a 100x20 text give left 310 and top
    // 278.
    setLayerRect(row, {(m_frameWidth - extent.width()) / 2, (m_frameHeight - extent.height()) / 2,
                       extent.width(), extent.height()});
    row.TextOpacity = trcTextTran->value();
    row.BackColor = suiColorBoxbackground->Color();
    row.HasBackColor = rb1->isChecked();
    row.StartSecond = 0;
    // Duration is in microseconds and windows are whole seconds: 95,500,000 µs gives an end of 95.
    row.EndSecond = static_cast<std::int32_t>(m_duration / 1000000);
    appendRow(row);
    rowSelect(static_cast<int>(m_rows.size()) - 1);
    publishPlan();
    // Opens the in-place editor at once, so the placeholder text can be typed over.
    lsboxDblClick();
}

void TfrmWaterMark::btnAddImageClick() {
    edt1->hide();
    // With no chooser set, this behaves as a cancelled dialog.
    const std::string file = m_chooseImage ? m_chooseImage() : std::string();
    if (file.empty()) {
        return;
    }
    TOverlay picture;
    std::string reason;
    // A file that cannot be read gives a warning and adds no row.
    if (!m_layerSource.LoadImage(file, picture, reason)) {
        m_messages.Show(tr("Cannot read the picture %1: %2")
                            .arg(QString::fromStdString(file), CoreText(reason))
                            .toStdString(),
                        tr("Warning").toStdString(), TMessageButtons::Ok, TMessageIcon::Warning);
        return;
    }
    TWmRec row;
    row.Kind = 1;
    row.ImageFile = file;
    setLayerRect(row, {(m_frameWidth - picture.Width) / 2, (m_frameHeight - picture.Height) / 2,
                       picture.Width, picture.Height});
    // Pictures use the same opacity slider as texts.
    row.ImageOpacity = trcTextTran->value();
    row.StartSecond = 0;
    row.EndSecond = static_cast<std::int32_t>(m_duration / 1000000);
    appendRow(row);
    rowSelect(static_cast<int>(m_rows.size()) - 1);
    publishPlan();
}

void TfrmWaterMark::btnDeleteClick() {
    if (m_selected < 0) {
        return;
    }
    edt1->hide();
    const int deleted = m_selected;
    // The deleted index is kept so that the next selection can be chosen from it after the erase.
    m_rows.erase(m_rows.begin() + deleted);
    m_updating = true;
    // takeItem gives up ownership of the item, so it is deleted here; m_updating hides the
    // selection change it causes.
    delete lsbox->takeItem(deleted);
    m_updating = false;
    // Cleared before publishPlan so the view is not told to select a stale index.
    m_selected = -1;
    publishPlan();
    // The row before the deleted one gets the selection, or the new first row when row 0 went:
    // deleting row 2 of 3 selects 1, deleting row 0 of 3 selects 0, and deleting the only row
    // selects none.
    rowSelect(deleted > 0 ? deleted - 1 : (m_rows.empty() ? -1 : 0));
}

void TfrmWaterMark::btnUpClick() {
    if (m_selected <= 0) {
        return;
    }
    edt1->hide();
    const int moved = m_selected;
    // Row order is drawing order, so swapping changes which layer covers the other; the list items
    // stay in place and are only re-described.
    std::swap(m_rows[moved], m_rows[moved - 1]);
    refreshRow(moved);
    refreshRow(moved - 1);
    publishPlan();
    rowSelect(moved - 1);
}

void TfrmWaterMark::btnDownClick() {
    // Nothing moves down from the last row, or when no row is selected.
    if (m_selected < 0 || m_selected + 1 >= static_cast<int>(m_rows.size())) {
        return;
    }
    edt1->hide();
    const int moved = m_selected;
    std::swap(m_rows[moved], m_rows[moved + 1]);
    refreshRow(moved);
    refreshRow(moved + 1);
    publishPlan();
    rowSelect(moved + 1);
}

void TfrmWaterMark::trcTextHorizChange() {
    if (m_updating || m_selected < 0) {
        // While updating, or with no row, the edit box only follows the slider.
        edtHoriz->setText(QString::number(trcTextHoriz->value()));
        return;
    }
    TPixelRect rect = layerRect(m_rows[m_selected]);
    // A layer dragged past the edge stays where it is: the bar cannot show its place.
    if (rect.Left < trcTextHoriz->minimum() || rect.Left > trcTextHoriz->maximum()) {
        return;
    }
    rect.Left = trcTextHoriz->value();
    setLayerRect(m_rows[m_selected], rect);
    edtHoriz->setText(QString::number(rect.Left));
    publishPlan();
}

void TfrmWaterMark::trcTextVertChange() {
    if (m_updating || m_selected < 0) {
        edtVert->setText(QString::number(trcTextVert->value()));
        return;
    }
    TPixelRect rect = layerRect(m_rows[m_selected]);
    if (rect.Top < trcTextVert->minimum() || rect.Top > trcTextVert->maximum()) {
        return;
    }
    rect.Top = trcTextVert->value();
    setLayerRect(m_rows[m_selected], rect);
    edtVert->setText(QString::number(rect.Top));
    publishPlan();
}

void TfrmWaterMark::trcTextTranChange() {
    // The edit box always follows the slider, even when no row takes the value.
    edtTran->setText(QString::number(trcTextTran->value()));
    if (m_updating || m_selected < 0) {
        return;
    }
    opacityOf(m_rows[m_selected]) = trcTextTran->value();
    publishPlan();
}

void TfrmWaterMark::trcRangeChange() {
    // The times are shown even with no row selected, so the bar can be read before a layer exists.
    edtStart->setText(QString::fromStdString(FormatDuration(trcRange->Lower())));
    edtEnd->setText(QString::fromStdString(FormatDuration(trcRange->Upper())));
    if (m_updating || m_selected < 0) {
        return;
    }
    m_rows[m_selected].StartSecond = trcRange->Lower();
    m_rows[m_selected].EndSecond = trcRange->Upper();
    publishPlan();
}

void TfrmWaterMark::ImgViewSelect(int layer) {
    edt1->hide();
    rowSelect(layer);
}

void TfrmWaterMark::ImgViewLayerChange(int layer, const TPixelRect& rect) {
    // The view may move any layer, not only the selected one; the position controls follow only
    // when it is the selected one.
    if (layer < 0 || layer >= static_cast<int>(m_rows.size())) {
        return;
    }
    setLayerRect(m_rows[layer], rect);
    if (layer == m_selected) {
        showPosition(m_rows[layer]);
    }
    publishPlan();
}

std::vector<TPixelRect> TfrmWaterMark::layerRects() const {
    // One rectangle for each row, in row order, including picture rows whose files cannot be read,
    // so the view's layer indices equal indices into m_rows.
    std::vector<TPixelRect> rects;
    for (const TWmRec& row : m_rows) {
        rects.push_back(layerRect(row));
    }
    return rects;
}

} // namespace kestrel
