// The track dialog: which audio and subtitle streams of a DVD title a row keeps as tracks, and
// the one subtitle drawn into the picture.
#pragma once

#include "common/SourceRecord.h"
#include "profiles/TrackCapacity.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrel {

// What the output of the current profile can take, and the words for saying why.
struct TTrackLimits {
    TTrackCapacity Capacity;
    std::string Container;      // "AVI", "Matroska"
    bool CopiesStreams = false; // no picture is encoded, so nothing can be drawn into it
};

// Made anew for each opening and shown with open(); the caller reads the choice once it is
// accepted. The lists start from what the row keeps within the limits. UI thread only.
class TfrmTrackChoice : public QDialog {
    Q_OBJECT

public:
    TfrmTrackChoice(const TlvFilesRecord& row, const QString& caption, const TTrackLimits& limits,
                    QWidget* parent = nullptr);

    // Stream ids in the title's order.
    std::vector<int> ChosenAudio() const;
    std::vector<int> ChosenSubtitles() const;
    int BurntSubtitle() const; // 0: none

    // The columns of the subtitle list that carry check boxes.
    static constexpr int kTrackColumn = 0;
    static constexpr int kBurnColumn = 2;

private:
    void audioChanged(QTreeWidgetItem* item, int column);
    void subtitleChanged(QTreeWidgetItem* item, int column);
    void showLimits();

    TTrackLimits m_limits;
    QTreeWidget* lstAudio = nullptr;
    QTreeWidget* lstSubtitles = nullptr;
    QLabel* lblLimits = nullptr;
    QPushButton* btnOk = nullptr;
    bool m_adjusting = false; // a change made by the limits, not by the user
};

} // namespace kestrel
