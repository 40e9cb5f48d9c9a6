// The file information dialog: container, video and audio properties of a source row.
#include "WinFileInfo.h"

#include "common/TextUtil.h"
#include "engine/media/EngineException.h"
#include "engine/media/MediaProbe.h"
#include "session/RowSource.h"
#include "ui/CoreTexts.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kestrel {
namespace {

// Source names longer than this many characters are cut to kShortNameHead characters plus their
// extension, and the label then gets kShortNameLabelWidth pixels.
constexpr std::size_t kWholeNameLength = 45;
constexpr std::size_t kShortNameHead = 40;
constexpr int kShortNameLabelWidth = 270;

QLineEdit* field(QWidget* parent, const char* name) {
    // Each field is read-only and carries an object name, so findChild can find it by that name.
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

// Unknown figures (-1) show nothing rather than "-1".
QString figure(std::int64_t value) {
    return value >= 0 ? QString::number(value) : QString();
}

// A container that does not know a stream's rate reports 0.
QString bitRate(std::int64_t value) {
    return value > 0 ? QString::number(value) : QString();
}

// 30000/1001 gives "29.97", 25/1 gives "25".
QString rateText(double rate) {
    // Formats with two decimals, then drops trailing zeros and a bare point.
    QString text = QString::number(rate, 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
}

// The codec word of the probe's report: what follows the first "Audio: " up to the next ",",
// without the profile and tag that the libraries add in brackets ("aac (LC) (mp4a / ...)").
QString audioCodec(const std::string& report) {
    static const std::string kMark = "Audio: ";
    const std::size_t start = report.find(kMark);
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t from = start + kMark.size();
    // The nearer of "," and " (" ends the codec word, so "Audio: aac (LC) (mp4a / ...), 48000 Hz"
    // gives "aac"; when neither follows, the rest of the report is taken.
    const std::size_t end = std::min(report.find(',', from), report.find(" (", from));
    return QString::fromStdString(
        report.substr(from, end == std::string::npos ? std::string::npos : end - from));
}

} // namespace

std::string SecondsText(std::int64_t durationUs) {
    // A negative duration shows nothing; 2 500 000 µs give "2.500 Second".
    if (durationUs < 0) {
        return {};
    }
    char text[48];
    // Milliseconds are truncated and padded to three digits by the %.3 precision.
    std::snprintf(text, sizeof text, "%lld.%.3lld Second",
                  static_cast<long long>(durationUs / 1000000),
                  static_cast<long long>(durationUs / 1000 % 1000));
    return text;
}

std::string ShortSourceName(const std::string& path) {
    return ShortenedSourceName(path, kWholeNameLength, kShortNameHead);
}

TfrmFileInfo::TfrmFileInfo(IMessageBoxes& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages) {
    setObjectName(QStringLiteral("frmFileInfo"));
    setWindowTitle(tr("File infomation"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    lblSourceName = new QLabel(this);
    lblSourceName->setObjectName(QStringLiteral("lblSourceName"));
    lblSourceName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblFileLength = new QLabel(this);
    lblFileLength->setObjectName(QStringLiteral("lblFileLength"));
    top->addRow(tr("File Name:"), lblSourceName);
    top->addRow(tr("Duration:"), lblFileLength);
    layout->addLayout(top);

    auto* video = new QGroupBox(tr("Video "), this);
    auto* videoForm = new QFormLayout(video);
    edtFormat = field(video, "edtFormat");
    edtResloution = field(video, "edtResloution");
    edtFrameRate = field(video, "edtFrameRate");
    edtTotalFrame = field(video, "edtTotalFrame");
    edtBitRate = field(video, "edtBitRate");
    videoForm->addRow(tr("Format:"), edtFormat);
    videoForm->addRow(tr("Resloution:"), edtResloution);
    videoForm->addRow(tr("Frame Rate:"), edtFrameRate);
    videoForm->addRow(tr("Total Frame:"), edtTotalFrame);
    videoForm->addRow(tr("Bit Rate:"), edtBitRate);
    layout->addWidget(video);

    auto* audio = new QGroupBox(tr("Audio"), this);
    auto* audioForm = new QFormLayout(audio);
    edtAudioForamt = field(audio, "edtAudioForamt");
    edtSampleRate = field(audio, "edtSampleRate");
    edtChannel = field(audio, "edtChannel");
    edtAudioBitRate = field(audio, "edtAudioBitRate");
    audioForm->addRow(tr("Format:"), edtAudioForamt);
    audioForm->addRow(tr("Sample Rate:"), edtSampleRate);
    audioForm->addRow(tr("Channel:"), edtChannel);
    audioForm->addRow(tr("Bit Rate:"), edtAudioBitRate);
    layout->addWidget(audio);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(tr("&Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    resize(420, 460);
}

void TfrmFileInfo::clearFields() {
    lblSourceName->clear();
    // The minimum width is reset so that a short name shown after a long one does not keep the
    // wide label.
    lblSourceName->setMinimumWidth(0);
    lblFileLength->clear();
    // Every line edit of the dialog, video and audio alike, is emptied, so fields that a new
    // source lacks show nothing.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        edit->clear();
    }
}

void TfrmFileInfo::ShowSource(const TlvFilesRecord* row, const std::string& dvdRoot) {
    clearFields();
    // A null row leaves the dialog empty.
    if (row == nullptr) {
        return;
    }
    // The probe lives only for this call, so the dialog keeps no source open.
    TMediaProbe probe;
    try {
        // A DVD title is probed the way the preview opens it: the row's own title and streams.
        const std::string input = PrepareRowSource(*row, dvdRoot).FileName;
        if (!probe.LoadFile(input)) {
            m_messages.Show(probe.LastError(), tr("Warning").toStdString(), TMessageButtons::Ok,
                            TMessageIcon::Warning);
            // After a failed load the dialog keeps the fields emptied above.
            return;
        }
    } catch (const EngineException& error) {
        m_messages.Show(error.what(), tr("Warning").toStdString(), TMessageButtons::Ok,
                        TMessageIcon::Warning);
        return;
    }

    // DVD titles are numbered from 1 on screen, as TitleIndex + 1.
    lblSourceName->setText(IsDVDTitleRow(*row)
                               ? tr("DVD Title %1").arg(row->TitleIndex + 1)
                               : QString::fromStdString(ShortSourceName(row->SourceFile)));
    // Counted in characters, as ShortSourceName counts them, so the label widens exactly when the
    // name was cut; a DVD title row has an empty SourceFile and never widens.
    if (Utf8Length(row->SourceFile) > kWholeNameLength) {
        lblSourceName->setMinimumWidth(kShortNameLabelWidth);
    }
    TFileStreamInfo file;
    probe.GetFileStreamInfo(file);
    lblFileLength->setText(CoreText(SecondsText(file.Duration)));
    edtFormat->setText(QString::fromStdString(probe.GetFormatName()));

    const int videoStream = probe.FirstVideoStream();
    // The first video stream is read only when the probe counts at least one video stream and
    // confirms that this index is one.
    if (probe.VideoStreamCount() > 0 && probe.IsVideoStream(videoStream)) {
        TVideoStreamInfo video;
        probe.GetVideoStreamInfo(videoStream, video);
        // The resolution stays empty unless both sides are positive.
        if (video.Width > 0 && video.Height > 0) {
            edtResloution->setText(QStringLiteral("%1x%2").arg(video.Width).arg(video.Height));
        }
        edtBitRate->setText(bitRate(video.BitRate));
        // Without a positive rate, both the frame rate and the total frame count stay empty.
        if (video.FrameRateNum > 0 && video.FrameRateDen > 0) {
            const double rate = static_cast<double>(video.FrameRateNum) / video.FrameRateDen;
            edtFrameRate->setText(rateText(rate));
            // The container's frame count, when it is positive, wins over a count derived from the
            // duration.
            const std::int64_t counted = probe.FormatContext()->streams[videoStream]->nb_frames;
            // A stream without a duration of its own falls back to the whole file's duration.
            const std::int64_t durationUs = video.DurationUS > 0 ? video.DurationUS : file.Duration;
            // Derived as duration times rate and rounded: 10 s at 29.97 gives 299.7, shown as 300;
            // with no duration either, -1 leaves the field empty.
            const std::int64_t frames =
                counted > 0      ? counted
                : durationUs > 0 ? static_cast<std::int64_t>(std::llround(durationUs / 1e6 * rate))
                                 : -1;
            edtTotalFrame->setText(figure(frames));
        }
    }
    const int audioStream = probe.FirstAudioStream();
    if (probe.AudioStreamCount() > 0 && probe.IsAudioStream(audioStream)) {
        TAudioStreamInfo audio;
        probe.GetAudioStreamInfo(audioStream, audio);
        edtAudioBitRate->setText(bitRate(audio.BitRate));
        edtSampleRate->setText(figure(audio.SampleRate));
        edtChannel->setText(figure(audio.Channels));
        // The codec word comes from the probe's text report, not from the stream info.
        edtAudioForamt->setText(audioCodec(probe.GetInfoText()));
    }
}

} // namespace kestrel
