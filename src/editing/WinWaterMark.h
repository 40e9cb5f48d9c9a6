// The watermark and effects dialog: edits the selected row's layers and picture effects over
// the row's own source, previewed with the conversion's own drawing.
#pragma once

#include "CachedLayerSource.h"
#include "CropGeometry.h"
#include "EffectPlan.h"
#include "QtLayerSource.h"
#include "common/MessageBoxes.h"
#include "ui/RowPlayerPanel.h"

#include <QDialog>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class QCheckBox;
class QFontComboBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace kestrel {

class TColorBox;
class TLayerView;
class TSourceList;
class TTrackBar2;

// Made anew for every use. UI thread only, except PlayerHook, which runs on the player's
// decoding thread: it takes the current plan under m_planMutex, draws with no lock held, and
// leaves its picture in m_pending under m_pendingMutex for the UI thread (latest wins). Both
// mutexes are leaves and never held together.
class TfrmWaterMark : public QDialog {
    Q_OBJECT
public:
    TfrmWaterMark(IMessageBoxes& messages, QWidget* parent = nullptr);
    ~TfrmWaterMark() override;

    // What the showing works on: the list's selected row, the root of the disc whose titles
    // the list holds, and the window theme.
    void SetSource(TSourceList* list, std::string dvdRoot, int skin);
    // What "&Help" opens, and how.
    void SetHelp(std::string url, std::function<void(const std::string&)> openUrl);
    // The open dialog of "Add Image": a file name, empty when cancelled.
    void SetChooseImage(std::function<std::string()> choose);

    // Handlers, public for tests.
    void btnOkClick();
    void btnCancelClick();
    void btnHelpClick();
    void btnAddTextClick();
    void btnAddImageClick();
    void btnDeleteClick();
    void btnUpClick();
    void btnDownClick();
    void lsboxClick();
    void lsboxDblClick();
    void btnResetClick();
    void spdBtnPlayClick();
    void spdBtnPauseClick();
    // One picture forward or back (the keys "." and ","), pausing first; the view then shows
    // that very picture, so a layer's window can start or end on it.
    void StepFrame(bool forward);

    TMediaPlayer& Player() { return m_panel.Player(); }
    bool SourceOpen() const { return m_open; }
    // The rows as OK would store them, in drawing order.
    const std::vector<TWmRec>& Layers() const { return m_rows; }
    int SelectedLayer() const { return m_selected; }
    TLayerView* View() const { return ImgView; }

    // The picture the view shows, and the frame it was drawn on with its time.
    struct TPreviewFrame {
        std::shared_ptr<const TBgrPicture> Source;
        std::shared_ptr<const TBgrPicture> Shown;
        std::shared_ptr<const TEffectPlan> Plan;
        std::int64_t PtsUs = 0;
    };
    const TPreviewFrame& Preview() const { return m_kept; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    // Return and Escape in the in-place editor end the editing, not the dialog.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildWatermarkPage();
    QWidget* buildEffectPage();
    QWidget* buildPreview();
    void FormShow();
    void applyDefaults();
    void fillList();
    void loadImages();

    // Layers (WinWaterMarkLayers.cpp).
    void rowSelect(int row);
    void appendRow(const TWmRec& row);
    void refreshRow(int row);
    void edt1Change();
    void edt1Exit();
    void AddText();
    void fontChange();
    void suiColorBoxcmbChange();
    void suiColorBoxbackgroundChange();
    void styleClick(std::uint8_t style, bool on);
    void backgroundClick(bool filled);
    void trcTextHorizChange();
    void trcTextVertChange();
    void trcTextTranChange();
    void trcRangeChange();
    void ImgViewSelect(int layer);
    void ImgViewLayerChange(int layer, const TPixelRect& rect);
    void showPosition(const TWmRec& row);
    void enableTextControls(bool enabled);
    TWmFont controlsFont() const;
    std::vector<TPixelRect> layerRects() const;

    // Preview (WinWaterMarkPreview.cpp).
    bool openSource();
    void PlayerFileOpen(std::int64_t duration, int frameWidth, int frameHeight);
    void PlayerPosition(std::int64_t position);
    void PlayerHook(TBgrPicture& picture, std::int64_t pts);
    void takePicture();
    // Shows the kept picture the player's screen shows; false when none is kept.
    bool showShownPicture();
    void showPicture(const TPreviewFrame& frame);
    void suiPageControl1Change(int page);
    void effectChange();
    // Builds the plan of what the controls hold and hands it to the hook; while no picture
    // comes, draws it on the kept frame.
    void publishPlan();
    void showKept();

    IMessageBoxes& m_messages;
    TSourceList* m_list = nullptr;
    std::string m_dvdRoot;
    int m_skin = 0;
    std::string m_helpUrl;
    std::function<void(const std::string&)> m_openUrl;
    std::function<std::string()> m_chooseImage;

    int m_row = -1;
    bool m_open = false;
    std::int64_t m_duration = 0;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    std::vector<TWmRec> m_rows;
    int m_selected = -1;
    bool m_updating = false;
    std::set<std::string> m_unreadable; // stored image files that cannot be read now

    TQtLayerSource m_qtSource;
    TCachedLayerSource m_layerSource{m_qtSource};
    TPreviewFrame m_kept;

    std::mutex m_planMutex; // guards m_plan
    std::shared_ptr<const TEffectPlan> m_plan;
    std::mutex m_pendingMutex; // guards m_pending
    std::deque<TPreviewFrame> m_pending;
    // The latest pictures taken, oldest first: the decoder runs a few pictures ahead of the
    // screen, so a paused view picks the one the player shows.
    std::deque<TPreviewFrame> m_recent;
    std::int64_t m_shownPts = -1; // of the last position reported

    QTabWidget* suiPageControl1 = nullptr;
    QListWidget* lsbox = nullptr;
    QLineEdit* edt1 = nullptr;
    QPushButton* btnAddText = nullptr;
    QPushButton* btnAddImage = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    QFontComboBox* suiFontCmb = nullptr;
    QComboBox* suiFontSizeCmb = nullptr;
    TColorBox* suiColorBoxcmb = nullptr;
    QCheckBox* suiChkBold = nullptr;
    QCheckBox* suiChkItalic = nullptr;
    QCheckBox* suiChkUnderline = nullptr;
    QCheckBox* suiChkStrikeOut = nullptr;
    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    TColorBox* suiColorBoxbackground = nullptr;
    QSlider* trcTextHoriz = nullptr;
    QSlider* trcTextVert = nullptr;
    QSlider* trcTextTran = nullptr;
    QLineEdit* edtHoriz = nullptr;
    QLineEdit* edtVert = nullptr;
    QLineEdit* edtTran = nullptr;
    TTrackBar2* trcRange = nullptr;
    QLineEdit* edtStart = nullptr;
    QLineEdit* edtEnd = nullptr;

    QSlider* trcBrightness = nullptr;
    QSlider* trcContrast = nullptr;
    QSlider* trcSaturation = nullptr;
    QSlider* trcExposure = nullptr;
    QSpinBox* spedBrightness = nullptr;
    QSpinBox* spedContrast = nullptr;
    QSpinBox* spedSaturation = nullptr;
    QSpinBox* spedExposure = nullptr;
    QCheckBox* ckProcessText = nullptr;
    QCheckBox* ckProcessImage = nullptr;

    TLayerView* ImgView = nullptr;
    QLabel* lblPTS = nullptr;
    QLabel* lblLength = nullptr;

    // Last: its player stops, and its hook ends, before the members above go.
    TRowPlayerPanel m_panel;
};

} // namespace kestrel
