// The crop dialog: shows the selected row's picture with a rectangle over it and stores the
// margins it leaves, with the zoom mode.
#pragma once

#include "BlackBars.h"
#include "CropGeometry.h"
#include "common/MessageBoxes.h"
#include "ui/RowPlayerPanel.h"

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;

namespace kestrel {

class TCropPictureArea;
class TRectTracker;
class TSourceList;

// Made anew for every use. UI thread only, except the hook handler, which runs on the player's
// decoding thread and only copies the picture under m_pictureMutex (a leaf).
class TfrmCrop : public QDialog {
    Q_OBJECT
public:
    TfrmCrop(IMessageBoxes& messages, QWidget* parent = nullptr);

    // What the showing works on: the list's selected row, the root of the disc whose titles
    // the list holds, and the window theme.
    void SetSource(TSourceList* list, std::string dvdRoot, int skin);
    // The current profile's zoom word, shown for rows whose zoom the user has not chosen.
    void SetProfileZoom(std::string zoom) { m_profileZoom = std::move(zoom); }
    // Whether the current profile crops black bars by itself: a row without a crop of its own
    // then opens with the bars found as a starting point.
    void SetProfileAutoCrop(bool autoCrop) { m_profileAutoCrop = autoCrop; }

    // Handlers, public for tests.
    void btnResetClick();
    void btnDefaultClick() { btnResetClick(); }
    void btnOkClick();
    void btnCancelClick();
    // Finds the source's black bars and shows them as the margins.
    void btnDetectClick();
    void imgbtnPlayClick();
    void imgbtnpauseClick();
    // One picture forward or back (the keys "." and ","), pausing first.
    void StepFrame(bool forward);
    void TimerTimer();

    TMediaPlayer& Player() { return m_panel.Player(); }
    bool SourceOpen() const { return m_open; }
    // In the picture area's coordinates: where the picture is drawn, inset by 1 pixel.
    TPixelRect PictureRect() const { return m_picture; }
    TRectTracker* Tracker() const { return RectTracker; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    enum class TSide { Up, Down, Left, Right };

    void FormShow();
    void RectTrackerMouseMove();
    void spinChange(TSide side);
    void PlayerFileOpen(std::int64_t duration);
    void PlayerPosition(std::int64_t position);
    void PlayerHook(const TBgrPicture& picture);
    bool openSource();
    void setSpins(const TMargins& margins);
    TMargins spinValues() const;
    void placeTracker(const TMargins& margins);
    void showBars(const std::optional<TBlackBars>& bars);

    IMessageBoxes& m_messages;
    TSourceList* m_list = nullptr;
    std::string m_dvdRoot;
    int m_skin = 0;
    int m_row = -1;
    bool m_open = false;

    TPixelRect m_picture;
    std::string m_profileZoom;
    bool m_profileAutoCrop = false;
    int m_shownZoomItem = 0;
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    TMargins m_last;
    bool m_updating = false;

    std::mutex m_pictureMutex; // guards m_latest
    QImage m_latest;

    QComboBox* cmbZoom = nullptr;
    QSpinBox* spedUp = nullptr;
    QSpinBox* spedDown = nullptr;
    QSpinBox* spedLeft = nullptr;
    QSpinBox* spedRight = nullptr;
    TCropPictureArea* imgPreview = nullptr;
    TRectTracker* RectTracker = nullptr;
    QPushButton* btnDetect = nullptr;
    QLabel* lblSourceName = nullptr;
    QLabel* lblPTS = nullptr;
    QLabel* lblLength = nullptr;
    QTimer* Timer = nullptr;

    // Last: its player stops, and its hook ends, before the members above go.
    TRowPlayerPanel m_panel;
};

} // namespace kestrel
