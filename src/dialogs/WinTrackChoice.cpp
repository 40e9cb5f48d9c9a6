// The track dialog: which audio and subtitle streams of a DVD title a row keeps as tracks, and
// the one subtitle drawn into the picture.
#include "WinTrackChoice.h"

#include "session/DVDTitles.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace kestrel {
namespace {

// The stream id is kept as an int under this role in column 0, so it is read back without parsing
// the shown text.
constexpr int kIdRole = Qt::UserRole;

// The name and code are fixed-size arrays that may lack a terminating zero, so strnlen keeps each
// read inside the array. When the name is empty, the language code is shown instead.
template <std::size_t N> QString language(const char (&name)[N], const char (&code)[4]) {
    const QString text = QString::fromUtf8(name, static_cast<int>(strnlen(name, N)));
    return text.isEmpty() ? QString::fromLatin1(code, static_cast<int>(strnlen(code, 4))) : text;
}

// 0 channels gives an empty cell; for example, 6 gives "6 channels".
QString channelText(int channels) {
    switch (channels) {
    case 0:
        return {};
    case 1:
        return TfrmTrackChoice::tr("mono");
    case 2:
        return TfrmTrackChoice::tr("stereo");
    default:
        return TfrmTrackChoice::tr("%1 channels").arg(channels);
    }
}

// No tree decoration and no selection: in these lists only the check boxes respond to the user,
// and columns size to their contents.
QTreeWidget* trackList(QWidget* parent, const char* name, const QStringList& headers) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setHeaderLabels(headers);
    list->header()->setSectionsClickable(false);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return list;
}

// Column 0 shows the id as text and also holds it under kIdRole. A row can be ticked but not
// selected, and a column gets a box only once setCheckState is called on it.
QTreeWidgetItem* line(QTreeWidget* list, int id, const QStringList& texts) {
    auto* item = new QTreeWidgetItem(list, QStringList{QString::number(id)} + texts);
    item->setData(0, kIdRole, id);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    return item;
}

// A title has at most a handful of streams: the list shows them all, without scroll bars.
void fitLines(QTreeWidget* list) {
    // Style and font must be final before rows and columns are measured.
    list->ensurePolished();
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    int width = 0;
    for (int column = 0; column < list->columnCount(); ++column) {
        list->resizeColumnToContents(column);
        width += list->columnWidth(column);
    }
    // An empty list still keeps the height of one row. Example: a 24-pixel header, 3 rows of 20
    // and a frame width of 2 give 24 + 60 + 4 = 88.
    const int rows = std::max(list->topLevelItemCount(), 1);
    const int frame = 2 * list->frameWidth();
    list->setMinimumWidth(width + frame);
    list->setFixedHeight(list->header()->sizeHint().height() + rows * list->sizeHintForRow(0) +
                         frame);
}

bool has(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A column that was never given a box has no check-state data, and counts as not checked.
bool checked(const QTreeWidgetItem* item, int column) {
    return item->data(column, Qt::CheckStateRole).isValid() &&
           item->checkState(column) == Qt::Checked;
}

// Ids are returned in list order, which is the title's order.
std::vector<int> checkedIds(const QTreeWidget* list, int column) {
    std::vector<int> ids;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        if (checked(item, column)) {
            ids.push_back(item->data(0, kIdRole).toInt());
        }
    }
    return ids;
}

} // namespace

TfrmTrackChoice::TfrmTrackChoice(const TlvFilesRecord& row, const QString& caption,
                                 const TTrackLimits& limits, QWidget* parent)
    : QDialog(parent), m_limits(limits) {
    setObjectName(QStringLiteral("frmTrackChoice"));
    setWindowTitle(tr("Choose Tracks - %1").arg(caption));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    // What the output holds of the row's present choice: the lists never offer more.
    std::string dropped;
    // What FitTracks reports as dropped is not used here.
    const TlvFilesRecord fitted =
        FitTracks(row, limits.Capacity.AudioTracks, limits.Capacity.SubtitleTracks, dropped);
    const TDVDTitleInfo& info = row.TitleInfo;

    auto* audioGroup = new QGroupBox(tr("Audio tracks"), this);
    auto* audioLayout = new QVBoxLayout(audioGroup);
    lstAudio = trackList(audioGroup, "lstAudio",
                         {tr("Track"), tr("Language"), tr("Format"), tr("Channels")});
    const std::vector<int> keptAudio = KeptAudio(fitted);
    // The count is clamped, so a negative count adds no rows and a larger one reads at most eight
    // entries.
    for (int i = 0; i < std::clamp(info.AudioCount, 0, 8); ++i) {
        const TDVDAudioEntry& stream = info.Audio[i];
        QTreeWidgetItem* item = line(lstAudio, stream.StreamId,
                                     {language(stream.Language, stream.LanguageCode),
                                      QString::fromStdString(AudioFormatName(stream.StreamId)),
                                      channelText(stream.Channels)});
        item->setCheckState(0, has(keptAudio, stream.StreamId) ? Qt::Checked : Qt::Unchecked);
    }
    audioLayout->addWidget(lstAudio);
    layout->addWidget(audioGroup);

    auto* subtitleGroup = new QGroupBox(tr("Subtitles"), this);
    auto* subtitleLayout = new QVBoxLayout(subtitleGroup);
    lstSubtitles =
        trackList(subtitleGroup, "lstSubtitles", {tr("Track"), tr("Language"), tr("Burn in")});
    const std::vector<int> soft(fitted.SubtitleTracks.begin(), fitted.SubtitleTracks.end());
    // When streams are copied there is no burn column box; otherwise the row's burnt subtitle id
    // is checked.
    const int burnt = limits.CopiesStreams ? 0 : fitted.SubtitleStreamId;
    for (int i = 0; i < std::clamp(info.SubtitleCount, 0, 32); ++i) {
        const TDVDSubtitleEntry& stream = info.Subtitle[i];
        QTreeWidgetItem* item =
            line(lstSubtitles, stream.StreamId, {language(stream.Language, stream.LanguageCode)});
        // A kind the output cannot take has no box to tick.
        if (limits.Capacity.SubtitleTracks) {
            item->setCheckState(kTrackColumn,
                                has(soft, stream.StreamId) ? Qt::Checked : Qt::Unchecked);
        }
        if (!limits.CopiesStreams) {
            item->setCheckState(kBurnColumn,
                                stream.StreamId == burnt ? Qt::Checked : Qt::Unchecked);
        }
    }
    subtitleLayout->addWidget(lstSubtitles);
    layout->addWidget(subtitleGroup);
    // A kind the title lacks hides its whole group.
    audioGroup->setVisible(lstAudio->topLevelItemCount() > 0);
    subtitleGroup->setVisible(lstSubtitles->topLevelItemCount() > 0);

    lblLimits = new QLabel(this);
    lblLimits->setObjectName(QStringLiteral("lblLimits"));
    lblLimits->setWordWrap(true);
    layout->addWidget(lblLimits);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Kept so showLimits can disable OK while no audio track is chosen.
    btnOk = buttons->button(QDialogButtonBox::Ok);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // itemChanged also fires for setCheckState calls made in code, which is why the handlers check
    // m_adjusting.
    connect(lstAudio, &QTreeWidget::itemChanged, this, &TfrmTrackChoice::audioChanged);
    connect(lstSubtitles, &QTreeWidget::itemChanged, this, &TfrmTrackChoice::subtitleChanged);
    // Sized only after every row is in, so the heights cover all streams.
    for (QTreeWidget* list : {lstAudio, lstSubtitles}) {
        fitLines(list);
    }
    showLimits();
}

std::vector<int> TfrmTrackChoice::ChosenAudio() const {
    return checkedIds(lstAudio, 0);
}

std::vector<int> TfrmTrackChoice::ChosenSubtitles() const {
    return checkedIds(lstSubtitles, kTrackColumn);
}

// subtitleChanged keeps at most one burn box ticked, so the first one found is the only one.
int TfrmTrackChoice::BurntSubtitle() const {
    const std::vector<int> burnt = checkedIds(lstSubtitles, kBurnColumn);
    return burnt.empty() ? 0 : burnt.front();
}

// Only the box column matters. While m_adjusting is set, the handler's own setCheckState calls
// return here at once, and QScopedValueRollback clears the flag on every return.
void TfrmTrackChoice::audioChanged(QTreeWidgetItem* item, int column) {
    if (m_adjusting || column != 0) {
        return;
    }
    const QScopedValueRollback adjusting(m_adjusting, true);
    // A capacity of 0 still allows one track. Example: with a limit of 2 and two tracks ticked,
    // ticking a third unticks it again; unticking is never blocked.
    const int limit = std::max(m_limits.Capacity.AudioTracks, 1);
    if (checked(item, 0) && static_cast<int>(ChosenAudio().size()) > limit) {
        if (limit == 1) {
            // One track: ticking another moves the choice.
            for (int i = 0; i < lstAudio->topLevelItemCount(); ++i) {
                QTreeWidgetItem* other = lstAudio->topLevelItem(i);
                if (other != item) {
                    other->setCheckState(0, Qt::Unchecked);
                }
            }
        } else {
            item->setCheckState(0, Qt::Unchecked);
        }
    }
    showLimits();
}

// Unticking a box in either column passes through unchanged.
void TfrmTrackChoice::subtitleChanged(QTreeWidgetItem* item, int column) {
    if (m_adjusting) {
        return;
    }
    const QScopedValueRollback adjusting(m_adjusting, true);
    // One subtitle at most is drawn in, and a subtitle drawn in is not also a track.
    if (column == kBurnColumn && checked(item, kBurnColumn)) {
        for (int i = 0; i < lstSubtitles->topLevelItemCount(); ++i) {
            QTreeWidgetItem* other = lstSubtitles->topLevelItem(i);
            if (other != item && checked(other, kBurnColumn)) {
                other->setCheckState(kBurnColumn, Qt::Unchecked);
            }
        }
        if (checked(item, kTrackColumn)) {
            item->setCheckState(kTrackColumn, Qt::Unchecked);
        }
    } else if (column == kTrackColumn && checked(item, kTrackColumn) &&
               checked(item, kBurnColumn)) {
        item->setCheckState(kBurnColumn, Qt::Unchecked);
    }
}

// Rebuilt after each audio change. The notes are joined by blanks, and the label is hidden when
// there are none. Example: container "AVI", limit 1 and three audio streams give "AVI holds one
// audio track."
void TfrmTrackChoice::showLimits() {
    const QString container = QString::fromStdString(m_limits.Container);
    const int audio = lstAudio->topLevelItemCount();
    const bool subtitles = lstSubtitles->topLevelItemCount() > 0;
    const int audioLimit = std::max(m_limits.Capacity.AudioTracks, 1);
    QStringList notes;
    if (audioLimit < audio) {
        notes << (audioLimit == 1 ? tr("%1 holds one audio track.").arg(container)
                                  : tr("%1 holds %2 audio tracks.").arg(container).arg(audioLimit));
    }
    if (subtitles && !m_limits.Capacity.SubtitleTracks) {
        notes << (m_limits.CopiesStreams
                      ? tr("%1 holds no subtitle tracks.").arg(container)
                      : tr("%1 holds no subtitle tracks; a subtitle can only be burnt into the "
                           "picture.")
                            .arg(container));
    }
    if (subtitles && m_limits.CopiesStreams) {
        notes << tr("This profile copies the original streams without re-encoding, so no "
                    "subtitle can be burnt into the picture.");
    }
    // A title without audio never blocks OK; a title with audio streams needs at least one ticked.
    const bool noAudio = audio > 0 && ChosenAudio().empty();
    if (noAudio) {
        notes << tr("Choose at least one audio track.");
    }
    lblLimits->setText(notes.join(QLatin1Char(' ')));
    lblLimits->setVisible(!notes.isEmpty());
    btnOk->setEnabled(!noAudio);
}

} // namespace kestrel
