// A source row's player with its transport controls: the one player the main window's preview
// and the trim, crop and watermark dialogs each hold.
#include "RowPlayerPanel.h"

#include "FrameStepButtons.h"
#include "SeekSlider.h"
#include "VideoWidget.h"
#include "app/Platform.h"
#include "dvd/DVDPlugIn.h"
#include "session/RowSource.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace kestrel {
namespace {

// Seek flag of the rewind at the end: land on any frame, not only a key frame.
constexpr std::uint8_t kSeekAnyFrame = 4;

// Each button is a child of the given parent, so Qt deletes it with that parent. The icon comes
// from the parent's current style, and the object name is the host's own, so the host can find the
// button by that name.
QPushButton* transportButton(QWidget* parent, const QString& name, QStyle::StandardPixmap icon,
                             const QString& hint) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    return button;
}

} // namespace

// The video surface, seek bar and buttons are children of the hidden panel until the host moves
// them into its layouts. A host-supplied bar is renamed too. The final showState() starts every
// control in the Closed layout: pause, the step keys and the bar are off, and play is off because
// m_playWhenClosed is still false.
TRowPlayerPanel::TRowPlayerPanel(const TParts& parts, QWidget* host) : QWidget(host) {
    setObjectName(QStringLiteral("RowPlayerPanel"));
    hide();
    m_video = new TVideoWidget(this);
    m_video->setObjectName(parts.Video);
    m_video->SetPlayer(&m_player);
    m_seekBar = parts.SeekBar != nullptr ? parts.SeekBar : new TSeekSlider;
    m_seekBar->setParent(this);
    m_seekBar->setObjectName(QStringLiteral("trcPreview"));
    m_play = transportButton(this, parts.Play, QStyle::SP_MediaPlay, tr("play"));
    m_pause = transportButton(this, parts.Pause, QStyle::SP_MediaPause, tr("pause"));
    m_video->setAccessibleName(tr("Preview"));
    m_seekBar->setAccessibleName(tr("Position"));
    m_play->setAccessibleName(tr("Play"));
    m_pause->setAccessibleName(tr("Pause"));
    // The step keys belong to the host's window.
    m_frameStep = new TFrameStepButtons(parts.StepPrefix, host);

    connect(m_play, &QPushButton::clicked, this, &TRowPlayerPanel::PlayClick);
    connect(m_pause, &QPushButton::clicked, this, &TRowPlayerPanel::PauseClick);
    connect(m_frameStep, &TFrameStepButtons::stepRequested, this, &TRowPlayerPanel::Step);
    // While this flag is set, position() leaves the bar alone, so player updates do not fight the
    // drag.
    connect(m_seekBar, &QSlider::sliderPressed, this, [this] { m_barHeld = true; });
    // The release seeks at once, but the flag stays set for m_settleMs. For example, with a value
    // of 300, positions from before the seek that arrive within 300 ms cannot snap the bar back.
    // If the bar is pressed again before the timer fires, the flag stays set for that new drag.
    connect(m_seekBar, &QSlider::sliderReleased, this, [this] {
        seekToBar();
        if (m_settleMs <= 0) {
            m_barHeld = false;
            return;
        }
        QTimer::singleShot(m_settleMs, this, [this] {
            if (!m_seekBar->isSliderDown()) {
                m_barHeld = false;
            }
        });
    });
    // SliderMove is the drag action and seeks only on release. Steps, page steps and jumps to
    // either end seek at once. seekToBar() reads sliderPosition(), which the action has already
    // moved.
    connect(m_seekBar, &QSlider::actionTriggered, this, [this](int action) {
        // A key or the wheel moves the bar without a drag to release.
        if (m_keysSeek && action != QAbstractSlider::SliderMove) {
            seekToBar();
        }
    });

    // The player's callbacks only forward to the private handlers below. Shutdown() clears them
    // again before the player stops.
    m_player.SetOnFileOpen([this](TMediaPlayer&, std::int64_t duration, int width, int height,
                                  int& screenWidth, int& screenHeight) {
        fileOpen(duration, width, height, screenWidth, screenHeight);
    });
    m_player.SetOnPosition([this](TMediaPlayer&, std::int64_t pts) { position(pts); });
    m_player.SetOnState([this](TMediaPlayer&, TPlayState state) { playState(state); });
    showState();
}

TRowPlayerPanel::~TRowPlayerPanel() {
    // Clearing the handlers before stopping keeps the stop from calling into a host that is being
    // destroyed.
    Shutdown();
}

// `on` is read before the move, because moving empties `hook`. The player's hook switch then
// matches whether a handler was actually given.
void TRowPlayerPanel::SetHook(THookEvent hook) {
    const bool on = static_cast<bool>(hook);
    m_player.SetOnHook(std::move(hook));
    m_player.SetHook(on);
}

void TRowPlayerPanel::SetPlayWhenClosed(bool on) {
    m_playWhenClosed = on;
    showState();
}

bool TRowPlayerPanel::OpenRow(const TlvFilesRecord& row, const std::string& dvdRoot,
                              std::string& error) {
    // The libraries load only on the first opening; later rows reuse them.
    if (!m_player.LibrariesLoaded() && !m_player.LoadLibraries(LibraryFolder())) {
        error = m_player.LastError();
        return false;
    }
    std::string input = row.SourceFile;
    if (IsDVDTitleRow(row)) {
        if (!LoadDVDPlugIn(LibraryFolder(), "kestrel")) {
            error = DVDLastError();
            return false;
        }
        if (dvdRoot.empty()) {
            error = tr("No DVD is open for this title.").toStdString();
            return false;
        }
        // A title row plays a built input, not row.SourceFile. The input carries the title, the
        // audio and subtitle streams and the chapter range.
        input = DVDTitleInput(dvdRoot, {row.TitleIndex, row.AudioStreamId, row.SubtitleStreamId,
                                        row.ChapterFrom, row.ChapterTo});
    }
    if (!m_player.Open(input, m_video, false)) {
        error = m_player.LastError();
        // With no reason from the player, the message names the DVD folder for a title row instead
        // of the built title input.
        if (error.empty()) {
            const std::string name = IsDVDTitleRow(row) ? kOpenDVDPrefix + dvdRoot : input;
            error = name + ": cannot be opened";
        }
        // Closing resets the state, duration and bar, so a failed opening leaves the controls off.
        Close();
        return false;
    }
    m_state = TState::Playing;
    showState();
    return true;
}

// Stop(true) waits for the player to stop. The signal blocker keeps the reset from emitting
// valueChanged to anything connected to the bar.
void TRowPlayerPanel::Close() {
    m_player.Stop(true);
    m_state = TState::Closed;
    m_durationUs = 0;
    {
        const QSignalBlocker quiet(m_seekBar);
        m_seekBar->setValue(0);
    }
    showState();
}

// The host's handlers go first, then the player's callbacks, so neither the stop inside Close()
// nor a late player event reaches the host.
void TRowPlayerPanel::Shutdown() {
    OnOpen = nullptr;
    OnPosition = nullptr;
    OnEnd = nullptr;
    OnPauseChange = nullptr;
    OnPlayRequest = nullptr;
    m_player.SetOnHook(nullptr);
    m_player.SetOnFileOpen(nullptr);
    m_player.SetOnPosition(nullptr);
    m_player.SetOnState(nullptr);
    Close();
}

// Order matters. A paused source always resumes. Otherwise OnPlayRequest, if set, takes every
// case, including Ended. Without it, Ended resumes from position 0, where playState() left the
// player. Closed or Playing without a handler does nothing. Only a real change reaches showState()
// and OnPauseChange.
void TRowPlayerPanel::PlayClick() {
    if (m_state == TState::Paused) {
        m_player.Resume();
        m_state = TState::Playing;
    } else if (OnPlayRequest) {
        OnPlayRequest();
        return;
    } else if (m_state == TState::Ended) {
        m_player.Resume(); // from the start, where the end left it
        m_state = TState::Playing;
    } else {
        return;
    }
    showState();
    if (OnPauseChange) {
        OnPauseChange();
    }
}

// Only a playing source pauses; any other state ignores the click.
void TRowPlayerPanel::PauseClick() {
    if (m_state != TState::Playing) {
        return;
    }
    m_player.Pause();
    m_state = TState::Paused;
    showState();
    if (OnPauseChange) {
        OnPauseChange();
    }
}

// Stepping from Ended is refused when the host reopens the source through OnPlayRequest. Stepping
// while playing pauses through PauseClick, so OnPauseChange fires. Stepping from Ended only
// relabels the state as Paused, because the player is already paused at the start.
void TRowPlayerPanel::Step(bool forward) {
    if (m_state == TState::Closed || (m_state == TState::Ended && OnPlayRequest)) {
        return;
    }
    if (m_state == TState::Playing) {
        PauseClick();
    } else if (m_state == TState::Ended) {
        m_state = TState::Paused;
        showState();
    }
    if (forward) {
        m_player.StepFrame();
    } else {
        m_player.StepFrameBack();
    }
}

void TRowPlayerPanel::fileOpen(std::int64_t durationUs, int frameWidth, int frameHeight,
                               int& screenWidth, int& screenHeight) {
    m_state = TState::Playing;
    // A negative duration counts as 0, which hides the bar below. OnOpen still receives the raw
    // value.
    m_durationUs = std::max<std::int64_t>(durationUs, 0);
    // A shown surface presets the screen size to its own pixels. OnOpen may still change it.
    if (!m_video->isHidden()) {
        screenWidth = m_video->width();
        screenHeight = m_video->height();
    }
    {
        const QSignalBlocker quiet(m_seekBar);
        m_seekBar->setSingleStep(1);
        // The range is the bar's width in pixels, at least 1, so each step is about one pixel. For
        // example, a 400 px bar gives a range of 0..400.
        m_seekBar->setRange(0, std::max(m_seekBar->width(), 1));
        m_seekBar->setValue(0);
    }
    m_seekBar->setVisible(m_durationUs > 0);
    m_seekBar->setEnabled(true);
    if (OnOpen) {
        OnOpen(durationUs, frameWidth, frameHeight, screenWidth, screenHeight);
    }
}

void TRowPlayerPanel::position(std::int64_t positionUs) {
    // The bar stays put while it is pressed or settling, or when the duration is unknown. The
    // mapping is maximum × position / duration in 64-bit, clamped to the duration. For example,
    // 400 × 2,500,000 / 10,000,000 gives 100.
    if (m_durationUs > 0 && !m_barHeld && !m_seekBar->isSliderDown()) {
        const QSignalBlocker quiet(m_seekBar);
        const std::int64_t shown = std::clamp<std::int64_t>(positionUs, 0, m_durationUs);
        m_seekBar->setValue(static_cast<int>(static_cast<std::int64_t>(m_seekBar->maximum()) *
                                             shown / m_durationUs));
    }
    // The host gets every position unclamped, even when the bar did not move.
    if (OnPosition) {
        OnPosition(positionUs);
    }
}

// A pause from the player counts only while the panel thinks it is playing. At the end, the bar
// and the player go back to 0 and the player pauses. A closed panel ignores the end, and every
// other state is ignored.
void TRowPlayerPanel::playState(TPlayState state) {
    if (state == TPlayState::psPause && m_state == TState::Playing) {
        m_state = TState::Paused;
        showState();
        if (OnPauseChange) {
            OnPauseChange();
        }
    } else if (state == TPlayState::psEnd && m_state != TState::Closed) {
        {
            const QSignalBlocker quiet(m_seekBar);
            m_seekBar->setValue(0);
        }
        m_player.Seek(kSeekAnyFrame, false, 0);
        m_player.Pause();
        m_state = TState::Ended;
        showState();
        if (OnEnd) {
            OnEnd();
        }
    }
}

// The fraction of the bar becomes a time. For example, position 100 on a 0..400 bar with a
// 10,000,000 µs duration seeks to 2,500,000. Nothing seeks while closed or ended, or without a
// duration or range.
void TRowPlayerPanel::seekToBar() {
    const TState state = m_state;
    if (state == TState::Closed || state == TState::Ended || m_durationUs <= 0 ||
        m_seekBar->maximum() <= 0) {
        return;
    }
    const double fraction = static_cast<double>(m_seekBar->sliderPosition()) / m_seekBar->maximum();
    m_player.Seek(0, false,
                  static_cast<std::int64_t>(fraction * static_cast<double>(m_durationUs)));
}

// Play is on in Paused, in Ended, or in Closed when SetPlayWhenClosed asked for it. Pause is on
// only in Playing. Stepping follows Step's own refusals, and stepping back also needs the player's
// CanStepBack(). The bar works in every open state except Ended.
void TRowPlayerPanel::showState() {
    const TState state = m_state;
    const bool open = state != TState::Closed;
    m_play->setEnabled(state == TState::Paused || state == TState::Ended ||
                       (state == TState::Closed && m_playWhenClosed));
    m_pause->setEnabled(state == TState::Playing);
    const bool stepping = open && !(state == TState::Ended && OnPlayRequest);
    m_frameStep->SetStepping(stepping, stepping && m_player.CanStepBack());
    m_seekBar->setEnabled(open && state != TState::Ended);
}

std::string RowSourceName(const TlvFilesRecord& row, const std::string& caption) {
    // The caption is used only for DVD title rows, whose SourceFile does not name what plays.
    return IsDVDTitleRow(row) ? caption : row.SourceFile;
}

} // namespace kestrel
