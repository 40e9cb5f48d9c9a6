// The file information dialog: container, video and audio properties of a source row.
#pragma once

#include "common/MessageBoxes.h"
#include "common/SourceRecord.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;

namespace kestrel {

// A duration in microseconds as whole seconds, "." and three digits of milliseconds, then
// " Second": 125040000 gives "125.040 Second"; empty when unknown (negative).
std::string SecondsText(std::int64_t durationUs);

// A source path as the dialog's name label shows it: up to 45 characters whole, longer ones as
// their first 40 characters, "..", the extension and two blanks.
std::string ShortSourceName(const std::string& path);

// Created on first use and kept; shown modally. UI thread only.
class TfrmFileInfo : public QDialog {
    Q_OBJECT

public:
    explicit TfrmFileInfo(IMessageBoxes& messages, QWidget* parent = nullptr);

    // Probes the row's source (a DVD title row through the plug-in, under dvdRoot) and shows what
    // it holds; with no row, empty labels. A source that cannot be probed shows its message.
    void ShowSource(const TlvFilesRecord* row, const std::string& dvdRoot);

private:
    void clearFields();

    IMessageBoxes& m_messages;
    QLabel* lblSourceName;
    QLabel* lblFileLength;
    QLineEdit* edtFormat;
    QLineEdit* edtResloution;
    QLineEdit* edtFrameRate;
    QLineEdit* edtTotalFrame;
    QLineEdit* edtBitRate;
    QLineEdit* edtAudioForamt;
    QLineEdit* edtSampleRate;
    QLineEdit* edtChannel;
    QLineEdit* edtAudioBitRate;
};

} // namespace kestrel
