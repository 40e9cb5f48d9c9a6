// The watermark and effects dialog: its controls, its showing and its closing buttons.
#include "WinWaterMark.h"

#include "LayerView.h"
#include "common/TextUtil.h"
#include "ui/ColorBox.h"
#include "ui/CoreTexts.h"
#include "ui/FrameStepButtons.h"
#include "ui/SeekSlider.h"
#include "ui/Skins.h"
#include "ui/SourceList.h"
#include "ui/TrackBar2.h"
#include "ui/VideoWidget.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrel {
namespace {

// Returns the widget it was given, so a widget can be made and named in one expression.
template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The range is set at creation; mirroredSpin copies it, so a bar must have its range before its
// spin is made.
QSlider* bar(QWidget* parent, const char* name, int minimum, int maximum) {
    auto* slider = named(new QSlider(Qt::Horizontal, parent), name);
    slider->setRange(minimum, maximum);
    return slider;
}

// A narrow read-only edit for a value shown beside another control; the user cannot type into it.
QLineEdit* readOnlyEdit(QWidget* parent, const char* name) {
    auto* edit = named(new QLineEdit(parent), name);
    edit->setReadOnly(true);
    edit->setFixedWidth(60);
    return edit;
}

// A bar and a spin edit showing one value; only the arrows and the bar change it.
QSpinBox* mirroredSpin(QWidget* parent, const char* name, QSlider* slider) {
    // The two connections form a loop that stops after one round: setValue emits valueChanged only
    // when the value actually changes, so the echo from the other side does nothing.
    auto* spin = named(new QSpinBox(parent), name);
    spin->setRange(slider->minimum(), slider->maximum());
    // The spin box's own line edit is made read-only, so typing is refused while its arrows still
    // step the value.
    spin->findChild<QLineEdit*>()->setReadOnly(true);
    QObject::connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
    QObject::connect(spin, &QSpinBox::valueChanged, slider, &QSlider::setValue);
    return spin;
}

// A caption's words as a control's name: without the Alt mark and the closing colon.
QString nameOf(const QString& caption) {
    // For example "&Font Size:" becomes "Font Size".
    QString name = QString(caption).remove(QLatin1Char('&')).trimmed();
    if (name.endsWith(QLatin1Char(':'))) {
        name.chop(1);
    }
    return name;
}

// A label that names the control after it (a screen reader reads it for the control).
QLabel* labelFor(QWidget* parent, const QString& caption, QWidget* control) {
    auto* label = new QLabel(caption, parent);
    // The buddy also takes the focus when the caption's Alt key is pressed.
    label->setBuddy(control);
    return label;
}

} // namespace

// The panel gets only the four widget names here; the trim dialog also hands it a selection
// slider.
TfrmWaterMark::TfrmWaterMark(IMessageBoxes& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages),
      m_panel({QStringLiteral("imgPreview"), QStringLiteral("spdBtnPlay"),
               QStringLiteral("spdBtnPause"), QStringLiteral("spdBtn")},
              this) {
    setObjectName(QStringLiteral("frmWaterMark"));
    setWindowTitle(tr("Water Mark"));
    setModal(true);
    // The default picker asks with a file dialog; SetChooseImage can replace it. Its result is the
    // chosen path, or an empty string when the user cancels.
    m_chooseImage = [this] {
        return QFileDialog::getOpenFileName(
                   this, tr("Add Image"), QString(),
                   tr("Pictures (*.bmp *.png *.jpg *.jpeg);;Bitmap files (*.bmp)"))
            .toStdString();
    };

    // The tabs sit on the left; the preview and the closing buttons on the right take the spare
    // width.
    auto* layout = new QHBoxLayout(this);
    suiPageControl1 = named(new QTabWidget(this), "suiPageControl1");
    suiPageControl1->addTab(buildWatermarkPage(), tr("Watermark"));
    suiPageControl1->addTab(buildEffectPage(), tr("Effect"));
    connect(suiPageControl1, &QTabWidget::currentChanged, this,
            &TfrmWaterMark::suiPageControl1Change);
    layout->addWidget(suiPageControl1);

    auto* right = new QVBoxLayout;
    right->addWidget(buildPreview());
    right->addStretch(1);
    auto* closing = new QHBoxLayout;
    auto* help = named(new QPushButton(tr("&Help"), this), "btnHelp");
    auto* ok = named(new QPushButton(tr("&Ok"), this), "btnOk");
    auto* cancel = named(new QPushButton(tr("&Cancel"), this), "btnCancel");
    connect(help, &QPushButton::clicked, this, &TfrmWaterMark::btnHelpClick);
    connect(ok, &QPushButton::clicked, this, &TfrmWaterMark::btnOkClick);
    connect(cancel, &QPushButton::clicked, this, &TfrmWaterMark::btnCancelClick);
    closing->addWidget(help);
    closing->addStretch(1);
    closing->addWidget(ok);
    closing->addWidget(cancel);
    right->addLayout(closing);
    layout->addLayout(right, 1);

    // Return belongs to the in-place editor: no button takes it because it had the focus last.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
    }

    // The panel hands each decoded picture, with its time, to PlayerHook; done removes this hook
    // before closing the player.
    m_panel.SetHook([this](TMediaPlayer&, TBgrPicture& picture, std::int64_t pts) {
        PlayerHook(picture, pts);
    });
    // Unlike the trim dialog, the picture size is passed on as well; the two out parameters are
    // left as given.
    m_panel.OnOpen = [this](std::int64_t duration, int width, int height, int&, int&) {
        PlayerFileOpen(duration, width, height);
    };
    m_panel.OnPosition = [this](std::int64_t position) { PlayerPosition(position); };
}

TfrmWaterMark::~TfrmWaterMark() {
    // An editor still open loses its focus while the window's children go; its end must not
    // reach this dialog, whose own part is gone by then.
    QObject::disconnect(edt1, nullptr, this, nullptr);
    // The filter is removed as well, so a key reaching the editor during teardown does not run
    // this dialog's eventFilter.
    edt1->removeEventFilter(this);
}

QWidget* TfrmWaterMark::buildWatermarkPage() {
    // The page has no parent yet; addTab makes the tab widget its parent.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* listRow = new QHBoxLayout;
    lsbox = named(new QListWidget(page), "lsbox");
    lsbox->setAccessibleName(tr("Watermark layers"));
    lsbox->setFixedHeight(110);
    connect(lsbox, &QListWidget::currentRowChanged, this, [this] {
        // Row changes while m_updating is set count as the dialog's own, not a user's click, and
        // are ignored.
        if (!m_updating) {
            lsboxClick();
        }
    });
    connect(lsbox, &QListWidget::itemDoubleClicked, this, &TfrmWaterMark::lsboxDblClick);
    // The editor is a child of the list, so it is drawn over the list's rows; it starts hidden and
    // done hides it again.
    edt1 = named(new QLineEdit(lsbox), "edt1");
    QFont editFont = edt1->font();
    editFont.setPointSize(11);
    edt1->setFont(editFont);
    edt1->hide();
    // textEdited fires only for the user's typing, not for setText, so filling the editor from
    // code does not run edt1Change.
    connect(edt1, &QLineEdit::textEdited, this, &TfrmWaterMark::edt1Change);
    // editingFinished ends the edit when the focus leaves; the Return, Enter and Escape keys are
    // handled in eventFilter.
    connect(edt1, &QLineEdit::editingFinished, this, &TfrmWaterMark::edt1Exit);
    edt1->installEventFilter(this);
    listRow->addWidget(lsbox, 1);
    auto* listButtons = new QVBoxLayout;
    btnAddText = named(new QPushButton(tr("Add Text"), page), "btnAddText");
    btnAddImage = named(new QPushButton(tr("Add Image"), page), "btnAddImage");
    btnDelete = named(new QPushButton(tr("Delete"), page), "btnDelete");
    btnUp = named(new QPushButton(tr("Up"), page), "btnUp");
    btnDown = named(new QPushButton(tr("Down"), page), "btnDown");
    connect(btnAddText, &QPushButton::clicked, this, &TfrmWaterMark::btnAddTextClick);
    connect(btnAddImage, &QPushButton::clicked, this, &TfrmWaterMark::btnAddImageClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmWaterMark::btnDeleteClick);
    connect(btnUp, &QPushButton::clicked, this, &TfrmWaterMark::btnUpClick);
    connect(btnDown, &QPushButton::clicked, this, &TfrmWaterMark::btnDownClick);
    for (QPushButton* button : {btnAddText, btnAddImage, btnDelete, btnUp, btnDown}) {
        listButtons->addWidget(button);
    }
    listRow->addLayout(listButtons);
    layout->addLayout(listRow);

    auto* text = new QGridLayout;
    suiFontCmb = named(new QFontComboBox(page), "suiFontCmb");
    text->addWidget(labelFor(page, tr("Font:"), suiFontCmb), 0, 0);
    // Keeps the font box narrow: it is sized for about 12 characters, not for the longest font
    // name.
    suiFontCmb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    suiFontCmb->setMinimumContentsLength(12);
    connect(suiFontCmb, &QFontComboBox::currentFontChanged, this, &TfrmWaterMark::fontChange);
    text->addWidget(suiFontCmb, 0, 1);
    suiFontSizeCmb = named(new QComboBox(page), "suiFontSizeCmb");
    text->addWidget(labelFor(page, tr("Font Size:"), suiFontSizeCmb), 1, 0);
    // Face and size both go to the same fontChange handler.
    connect(suiFontSizeCmb, &QComboBox::currentIndexChanged, this, &TfrmWaterMark::fontChange);
    text->addWidget(suiFontSizeCmb, 1, 1);
    suiColorBoxcmb = named(new TColorBox(page), "suiColorBoxcmb");
    text->addWidget(labelFor(page, tr("Font Color:"), suiColorBoxcmb), 2, 0);
    connect(suiColorBoxcmb, &QComboBox::currentIndexChanged, this,
            &TfrmWaterMark::suiColorBoxcmbChange);
    text->addWidget(suiColorBoxcmb, 2, 1);
    text->addWidget(new QLabel(tr("Font Style:"), page), 3, 0);
    auto* styles = new QGridLayout;
    // Each box carries its TWmFont bit to styleClick with the new checked state. Boxes go two to a
    // row by the layout's count: Bold at (0,0), Italic (0,1), Underline (1,0), Strikeout (1,1).
    const auto styleBox = [&](const char* name, const QString& caption, std::uint8_t bit) {
        auto* box = named(new QCheckBox(caption, page), name);
        connect(box, &QCheckBox::clicked, this, [this, bit](bool on) { styleClick(bit, on); });
        const int at = styles->count();
        styles->addWidget(box, at / 2, at % 2);
        return box;
    };
    suiChkBold = styleBox("suiChkBold", tr("Bold"), TWmFont::Bold);
    suiChkItalic = styleBox("suiChkItalic", tr("Italic"), TWmFont::Italic);
    suiChkUnderline = styleBox("suiChkUnderline", tr("Underline"), TWmFont::Underline);
    suiChkStrikeOut = styleBox("suiChkStrikeOut", tr("Strikeout"), TWmFont::StrikeOut);
    text->addLayout(styles, 3, 1);
    layout->addLayout(text);

    auto* background = named(new QGroupBox(tr("Font background color"), page), "grpbxBackground");
    auto* backgroundLayout = new QGridLayout(background);
    rb1 = named(new QRadioButton(tr("Background color"), background), "rb1");
    suiColorBoxbackground = named(new TColorBox(background), "suiColorBoxbackground");
    suiColorBoxbackground->setAccessibleName(tr("Background color"));
    rb2 = named(new QRadioButton(tr("Transparent"), background), "rb2");
    // Both radio buttons share one handler: true for a background colour, false for transparent.
    connect(rb1, &QRadioButton::clicked, this, [this] { backgroundClick(true); });
    connect(rb2, &QRadioButton::clicked, this, [this] { backgroundClick(false); });
    connect(suiColorBoxbackground, &QComboBox::currentIndexChanged, this,
            &TfrmWaterMark::suiColorBoxbackgroundChange);
    backgroundLayout->addWidget(rb1, 0, 0);
    backgroundLayout->addWidget(suiColorBoxbackground, 0, 1);
    backgroundLayout->addWidget(rb2, 1, 0);
    layout->addWidget(background);

    auto* bars = new QGridLayout;
    // The label becomes the slider's buddy, and the read-only edit is named after the caption, so
    // "Horizontal Position:" gives "Horizontal Position".
    const auto barRow = [&](int row, const QString& caption, QSlider* slider, QLineEdit* edit) {
        bars->addWidget(labelFor(page, caption, slider), row, 0);
        edit->setAccessibleName(nameOf(caption));
        bars->addWidget(slider, row, 1);
        bars->addWidget(edit, row, 2);
    };
    trcTextHoriz = bar(page, "trcTextHoriz", 0, 100);
    trcTextVert = bar(page, "trcTextVert", 0, 100);
    // Transparency runs 0 to 255, while both positions run 0 to 100.
    trcTextTran = bar(page, "trcTextTran", 0, 255);
    edtHoriz = readOnlyEdit(page, "edtHoriz");
    edtVert = readOnlyEdit(page, "edtVert");
    edtTran = readOnlyEdit(page, "edtTran");
    barRow(0, tr("Horizontal Position:"), trcTextHoriz, edtHoriz);
    barRow(1, tr("Vertical Position:"), trcTextVert, edtVert);
    barRow(2, tr("Transparency:"), trcTextTran, edtTran);
    connect(trcTextHoriz, &QSlider::valueChanged, this, &TfrmWaterMark::trcTextHorizChange);
    connect(trcTextVert, &QSlider::valueChanged, this, &TfrmWaterMark::trcTextVertChange);
    connect(trcTextTran, &QSlider::valueChanged, this, &TfrmWaterMark::trcTextTranChange);
    layout->addLayout(bars);

    layout->addWidget(new QLabel(
        tr("Set the period of time when a watermark will be \nshow in the video"), page));
    trcRange = named(new TTrackBar2(page), "trcRange");
    connect(trcRange, &TTrackBar2::Changed, this, &TfrmWaterMark::trcRangeChange);
    layout->addWidget(trcRange);
    auto* times = new QGridLayout;
    // Each arrow is an icon button with no caption, so its accessible name carries what it does; a
    // click runs the step lambda passed in.
    const auto arrow = [&](const char* name, const QString& what, QStyle::StandardPixmap icon,
                           int row, int column, auto step) {
        auto* button = named(new QPushButton(page), name);
        button->setAccessibleName(what);
        button->setIcon(style()->standardIcon(icon));
        button->setFixedWidth(28);
        connect(button, &QPushButton::clicked, this, step);
        times->addWidget(button, row, column);
    };
    edtStart = readOnlyEdit(page, "edtStart");
    times->addWidget(labelFor(page, tr("Start time:"), edtStart), 0, 0);
    times->addWidget(edtStart, 0, 1);
    arrow("btnStartLeft", tr("Start one second earlier"), QStyle::SP_ArrowLeft, 0, 2,
          [this] { trcRange->SetLower(trcRange->Lower() - 1); });
    arrow("btnStartRight", tr("Start one second later"), QStyle::SP_ArrowRight, 0, 3,
          [this] { trcRange->SetLower(trcRange->Lower() + 1); });
    edtEnd = readOnlyEdit(page, "edtEnd");
    times->addWidget(labelFor(page, tr("End Time:"), edtEnd), 1, 0);
    times->addWidget(edtEnd, 1, 1);
    arrow("btnEndLeft", tr("End one second earlier"), QStyle::SP_ArrowLeft, 1, 2,
          [this] { trcRange->SetUpper(trcRange->Upper() - 1); });
    arrow("btnEndRight", tr("End one second later"), QStyle::SP_ArrowRight, 1, 3,
          [this] { trcRange->SetUpper(trcRange->Upper() + 1); });
    // The stretch in column 4 keeps the edits and arrows packed to the left.
    times->setColumnStretch(4, 1);
    layout->addLayout(times);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmWaterMark::buildEffectPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    // The slider is made first so mirroredSpin can copy its range. Only the slider is connected to
    // effectChange; a spin's change reaches it through the mirror, so each change calls
    // effectChange once.
    const auto effect = [&](int row, const QString& caption, const char* barName,
                            const char* spinName, int minimum, int maximum, QSlider*& slider,
                            QSpinBox*& spin) {
        slider = bar(page, barName, minimum, maximum);
        spin = mirroredSpin(page, spinName, slider);
        connect(slider, &QSlider::valueChanged, this, &TfrmWaterMark::effectChange);
        grid->addWidget(labelFor(page, caption, slider), row, 0);
        spin->setAccessibleName(nameOf(caption));
        grid->addWidget(slider, row, 1);
        grid->addWidget(spin, row, 2);
    };
    // Ranges: brightness and saturation 0 to 512, contrast -100 to 100, exposure -255 to 512;
    // btnResetClick sets 255, 0, 255 and 0.
    effect(0, tr("Brightness:"), "trcBrightness", "spedBrightness", 0, 512, trcBrightness,
           spedBrightness);
    effect(1, tr("Contrast:"), "trcContrast", "spedContrast", -100, 100, trcContrast, spedContrast);
    effect(2, tr("Saturation:"), "trcSaturation", "spedSaturation", 0, 512, trcSaturation,
           spedSaturation);
    effect(3, tr("Exposure:"), "trcExposure", "spedExposure", -255, 512, trcExposure, spedExposure);
    layout->addLayout(grid);
    auto* reset = named(new QPushButton(tr("Reset"), page), "btnReset");
    connect(reset, &QPushButton::clicked, this, &TfrmWaterMark::btnResetClick);
    layout->addWidget(reset, 0, Qt::AlignRight);

    // Kept with the row and stored again, but nothing acts on them.
    ckProcessText = named(new QCheckBox(tr("Process  Added Text"), page), "ckProcessText");
    ckProcessImage = named(new QCheckBox(tr("Process  Added Image"), page), "ckProcessImage");
    QSlider* autoAdjust = bar(page, "trcAutoAdjust", 0, 10);
    QSpinBox* autoSpin = mirroredSpin(page, "spedAutoAdjust", autoAdjust);
    auto* autoLabel = new QLabel(tr("Auto adjust:"), page);
    auto* audioAdjust = named(new QRadioButton(tr("Audio adjust"), page), "rbAudioAdjust");
    // The auto adjust bar, its spin, its label and the audio radio button are hidden and kept by
    // no member.
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             ckProcessText, ckProcessImage, autoAdjust, autoSpin, autoLabel, audioAdjust}) {
        hidden->hide();
    }
    layout->addStretch(1);
    return page;
}

QWidget* TfrmWaterMark::buildPreview() {
    // The group is made without a parent; adding it to the right-hand layout places it in the
    // dialog.
    auto* group = named(new QGroupBox(tr("Source Preview")), "grpbxPreview");
    auto* layout = new QVBoxLayout(group);
    ImgView = named(new TLayerView(group), "ImgView");
    ImgView->setFixedSize(440, 330);
    // A layer selected in the view, and a layer's new rectangle, reach the dialog through these
    // two callbacks.
    ImgView->OnSelect = [this](int layer) { ImgViewSelect(layer); };
    ImgView->OnLayerChange = [this](int layer, const TPixelRect& rect) {
        ImgViewLayerChange(layer, rect);
    };
    layout->addWidget(ImgView);
    // The player draws there; the user sees its hooked pictures in the view on both pages, so
    // effect edits show on a paused picture too.
    m_panel.Video()->setFixedSize(33, 41);
    m_panel.Video()->hide();
    auto* times = new QHBoxLayout;
    lblPTS = named(new QLabel(tr("Play Time"), group), "lblPTS");
    lblLength = named(new QLabel(tr("Length"), group), "lblLength");
    times->addWidget(lblPTS, 1);
    times->addWidget(lblLength, 1);
    layout->addLayout(times);
    auto* transport = new QHBoxLayout;
    transport->addWidget(m_panel.PlayButton());
    transport->addWidget(m_panel.PauseButton());
    transport->addWidget(m_panel.FrameStep());
    transport->addWidget(m_panel.SeekBar(), 1);
    layout->addLayout(transport);
    return group;
}

// Only stores what it is given; the list is read at the next showing.
void TfrmWaterMark::SetSource(TSourceList* list, std::string dvdRoot, int skin) {
    m_list = list;
    m_dvdRoot = std::move(dvdRoot);
    m_skin = skin;
}

void TfrmWaterMark::SetHelp(std::string url, std::function<void(const std::string&)> openUrl) {
    m_helpUrl = std::move(url);
    m_openUrl = std::move(openUrl);
}

void TfrmWaterMark::SetChooseImage(std::function<std::string()> choose) {
    m_chooseImage = std::move(choose);
}

void TfrmWaterMark::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Deferred: the window shows at once, and a slow open does not hold up its first paint.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) {
            FormShow();
        }
    });
}

void TfrmWaterMark::FormShow() {
    resize(786, 605);
    setStyleSheet(SkinStyleSheet(m_skin));
    m_open = false;
    // With no list or no selected row nothing is loaded and m_open stays false, so OK leaves every
    // row as it was.
    m_row = m_list != nullptr ? m_list->SelectedRow() : -1;
    if (m_row < 0) {
        return;
    }
    const TlvFilesRecord& record = m_list->Record(m_row);
    // m_updating is held while the row's values go into the controls, so handlers that check it
    // treat these as loading, not edits.
    m_updating = true;
    suiFontSizeCmb->clear();
    // The size list is rebuilt at each showing with 64 entries, 7 to 70; index i holds size i + 7.
    for (int size = 7; size <= 70; ++size) {
        suiFontSizeCmb->addItem(QString::number(size));
    }
    trcBrightness->setValue(record.Brightness);
    trcContrast->setValue(record.Contrast);
    trcSaturation->setValue(record.Saturation);
    trcExposure->setValue(record.Exposure);
    ckProcessText->setChecked(record.ProcessText);
    ckProcessImage->setChecked(record.ProcessImage);
    // The dialog edits this copy; the record itself is written only by OK.
    m_rows = record.WaterMarks;
    m_updating = false;
    if (m_rows.empty()) {
        // Only a row with no watermarks gets the default text settings.
        applyDefaults();
    }
    // Images load before the list is filled, so their sizes are known; the source opens last,
    // after the plan is published, and m_open records whether it opened.
    loadImages();
    fillList();
    const std::string name = RowSourceName(record, m_list->Caption(m_row).toStdString());
    setWindowTitle(tr("Water Mark  ") + QString::fromStdString(ShortenedSourceName(name, 55, 50)));
    publishPlan();
    m_open = openSource();
}

void TfrmWaterMark::applyDefaults() {
    m_updating = true;
    suiFontCmb->setCurrentIndex(0);
    // Index 19 is size 26, since the list starts at 7.
    suiFontSizeCmb->setCurrentIndex(19);
    suiColorBoxcmb->setCurrentIndex(12);
    suiColorBoxbackground->setCurrentIndex(2);
    trcTextTran->setValue(125);
    // The edit is written directly as well, to match the bar.
    edtTran->setText(QStringLiteral("125"));
    rb1->setChecked(true);
    m_updating = false;
}

void TfrmWaterMark::loadImages() {
    // A picture that cannot be read now keeps its row, so OK stores what the user had; the
    // preview leaves it out and says which file it is.
    for (TWmRec& row : m_rows) {
        // Only rows of kind 1 that have a file name are read; all other rows pass untouched.
        if (row.Kind != 1 || row.ImageFile.empty()) {
            continue;
        }
        TOverlay picture;
        std::string reason;
        if (!m_layerSource.LoadImage(row.ImageFile, picture, reason)) {
            // The file name is remembered in m_unreadable, and the warning names both the file and
            // the reason.
            m_unreadable.insert(row.ImageFile);
            m_messages.Show(tr("Cannot read the watermark image %1: %2")
                                .arg(QString::fromStdString(row.ImageFile), CoreText(reason))
                                .toStdString(),
                            tr("Warning").toStdString(), TMessageButtons::Ok,
                            TMessageIcon::Warning);
        } else if (row.ImageWidth <= 0 || row.ImageHeight <= 0) {
            // A size already stored on the row is kept; the picture's own size only fills one that
            // is zero or less.
            row.ImageWidth = picture.Width;
            row.ImageHeight = picture.Height;
        }
    }
}

void TfrmWaterMark::btnOkClick() {
    // Without the source the positions mean nothing: the row keeps what it had.
    if (m_open && m_row >= 0 && m_row < m_list->RowCount()) {
        TlvFilesRecord& record = m_list->Record(m_row);
        // The layers are stored whole, together with the effect bars' values and the two hidden
        // check boxes.
        record.WaterMarks = m_rows;
        record.Brightness = trcBrightness->value();
        record.Contrast = trcContrast->value();
        record.Saturation = trcSaturation->value();
        record.Exposure = trcExposure->value();
        record.ProcessText = ckProcessText->isChecked();
        record.ProcessImage = ckProcessImage->isChecked();
    }
    accept();
}

void TfrmWaterMark::btnCancelClick() {
    reject();
}

void TfrmWaterMark::btnHelpClick() {
    // Help does nothing until SetHelp has given both an address and a way to open it.
    if (m_openUrl && !m_helpUrl.empty()) {
        m_openUrl(m_helpUrl);
    }
}

void TfrmWaterMark::btnResetClick() {
    // Back to the defaults: brightness 255, contrast 0, saturation 255, exposure 0. The spins
    // follow through the mirror, and the two hidden check boxes are cleared as well.
    trcBrightness->setValue(255);
    trcContrast->setValue(0);
    trcSaturation->setValue(255);
    trcExposure->setValue(0);
    ckProcessText->setChecked(false);
    ckProcessImage->setChecked(false);
}

bool TfrmWaterMark::eventFilter(QObject* watched, QEvent* event) {
    // Return, Enter and Escape all end the edit through edt1Exit and are consumed, so the dialog
    // never sees them: Escape ends the edit the same way Return does and does not close the
    // dialog.
    if (watched == edt1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            edt1Exit();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmWaterMark::done(int result) {
    // The hook is removed before the player closes, so no picture reaches PlayerHook once the
    // dialog is closing.
    m_panel.SetHook(nullptr);
    m_panel.Close();
    m_open = false;
    // The editor is hidden, so a later showing does not start with it open over the list.
    edt1->hide();
    QDialog::done(result);
}

} // namespace kestrel
