// The trim dialog: plays the selected row's source and marks the part a batch converts.
#pragma once

#include "TrimMarks.h"
#include "common/MessageBoxes.h"
#include "ui/RowPlayerPanel.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrel {

class TSelectionSlider;
class TSourceList;

// Made once and shown again for every use; each showing opens the row's source afresh and
// starts from the row's stored marks. UI thread only; the player's events arrive on it.
class TfrmTrim : public QDialog {
    Q_OBJECT
public:
    TfrmTrim(IMessageBoxes& messages, QWidget* parent = nullptr);

    // What the next showing works on: the list's selected row, the root of the disc whose
    // titles the list holds, and the window theme.
    void SetSource(TSourceList* list, std::string dvdRoot, int skin);

    // Handlers, public for tests.
    void imgbtnPlayClick();
    void imgbtnpauseClick();
    // One picture forward or back (the keys "." and ","), pausing first; the marks then take
    // that picture's time.
    void StepFrame(bool forward);
    void btnSetStartClick();
    void btnSetEndClick();
    void btnDefaultClick();
    void btnOkClick();
    void btnCancelClick();

    TMediaPlayer& Player() { return m_panel.Player(); }
    TTrimMarks Marks() const { return m_marks; }
    std::int64_t Duration() const { return m_duration; }
    bool SourceOpen() const { return m_open; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormShow();
    void PlayerFileOpen(std::int64_t duration);
    void PlayerPosition(std::int64_t position);
    void PlayerEnd();
    int barPosition(std::int64_t time) const;
    void showMarks();

    IMessageBoxes& m_messages;
    TSourceList* m_list = nullptr;
    std::string m_dvdRoot;
    int m_skin = 0;
    int m_row = -1;
    bool m_open = false;

    TTrimMarks m_marks;
    std::int64_t m_duration = 0;

    TSelectionSlider* trcPreview = nullptr;
    QLabel* lblPTS = nullptr;
    QLabel* lblLength = nullptr;
    QLineEdit* edtStart = nullptr;
    QLineEdit* edtTrimLength = nullptr;

    // Last: its player stops before the members above go.
    TRowPlayerPanel m_panel;
};

} // namespace kestrel
