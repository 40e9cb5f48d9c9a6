// A source row's player with its transport controls: the one player the main window's preview
// and the trim, crop and watermark dialogs each hold.
#pragma once

#include "common/SourceRecord.h"
#include "player/MediaPlayer.h"

#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class QPushButton;

namespace kestrel {

class TFrameStepButtons;
class TSeekSlider;
class TVideoWidget;

// Owns the player, its video surface, the play and pause buttons, the frame step buttons and the
// seek bar, and does what they mean; the host places the parts in its own layouts and keeps its
// texts. The panel itself stays hidden: only its parts show.
//
// Destroying the panel clears the handlers and stops the player, waiting for its threads, before
// anything else of the panel goes. Held as the host's last member, it therefore stops before the
// host's other members and child widgets go, which the hook and the pumped events may touch.
//
// UI thread only, except the hook handler, which runs on the player's decoding thread, and
// the state queries, which the hook may call.
class TRowPlayerPanel : public QWidget {
    Q_OBJECT
public:
    struct TParts {
        QString Video;      // the video surface's object name
        QString Play;       // the play button's
        QString Pause;      // the pause button's
        QString StepPrefix; // of the frame step buttons' names
        // The host's own kind of bar, named "trcPreview" here; null for a plain seek bar.
        TSeekSlider* SeekBar = nullptr;
    };

    TRowPlayerPanel(const TParts& parts, QWidget* host);
    ~TRowPlayerPanel() override;

    TMediaPlayer& Player() { return m_player; }
    TVideoWidget* Video() const { return m_video; }
    TSeekSlider* SeekBar() const { return m_seekBar; }
    QPushButton* PlayButton() const { return m_play; }
    QPushButton* PauseButton() const { return m_pause; }
    TFrameStepButtons* FrameStep() const { return m_frameStep; }

    // The bar stays still this long after a seek, so the old position does not pull it back.
    void SetSeekSettleMs(int ms) { m_settleMs = ms; }
    // Whether the bar's keys and wheel seek, or only a drag or a click released on it.
    void SetKeysSeek(bool on) { m_keysSeek = on; }
    // The play button stays on with nothing open: the host opens something on it.
    void SetPlayWhenClosed(bool on);
    // Runs on the decoding thread with each picture, which it may draw on; null turns it off.
    void SetHook(THookEvent hook);

    // Loads what the row needs (the player's libraries, the DVD plug-in for a title row) and
    // opens the row's own input, playing. A title row's input carries its title, streams and
    // chapters. False with the reason when a step fails; the controls then stay off.
    bool OpenRow(const TlvFilesRecord& row, const std::string& dvdRoot, std::string& error);
    // Stops the player and waits; the controls go off until the next opening.
    void Close();
    // Clears the handlers, then closes: nothing of the host is called any more.
    void Shutdown();

    // The play button: resumes a paused source; otherwise (nothing open, or the end reached
    // where the host opens the source again) asks the host through OnPlayRequest, and without
    // one plays the rewound source again.
    void PlayClick();
    void PauseClick();
    // One picture forward or back, pausing first; nothing while no source plays.
    void Step(bool forward);

    bool IsOpen() const { return m_state != TState::Closed; }
    bool IsPlaying() const { return m_state == TState::Playing; }
    bool IsPaused() const { return m_state == TState::Paused || m_state == TState::Ended; }
    bool IsEnded() const { return m_state == TState::Ended; }
    std::int64_t DurationUs() const { return m_durationUs; }

    // The host's part; UI thread. OnOpen may set the player's screen size (a shown surface's
    // size is preset).
    std::function<void(std::int64_t durationUs, int frameWidth, int frameHeight, int& screenWidth,
                        int& screenHeight)>
        OnOpen;
    std::function<void(std::int64_t positionUs)> OnPosition;
    // After the end, once the source is rewound and paused.
    std::function<void()> OnEnd;
    // After the panel paused or resumed the player, or the player paused itself.
    std::function<void()> OnPauseChange;
    std::function<void()> OnPlayRequest;

private:
    enum class TState { Closed, Playing, Paused, Ended };

    void fileOpen(std::int64_t durationUs, int frameWidth, int frameHeight, int& screenWidth,
                  int& screenHeight);
    void position(std::int64_t positionUs);
    void playState(TPlayState state);
    void seekToBar();
    void showState();

    std::atomic<TState> m_state{TState::Closed};
    std::int64_t m_durationUs = 0;
    bool m_barHeld = false;
    int m_settleMs = 0;
    bool m_keysSeek = true;
    bool m_playWhenClosed = false;

    TVideoWidget* m_video = nullptr;
    TSeekSlider* m_seekBar = nullptr;
    QPushButton* m_play = nullptr;
    QPushButton* m_pause = nullptr;
    TFrameStepButtons* m_frameStep = nullptr;

    // Last: its threads end before the parts above go.
    TMediaPlayer m_player;
};

// The name a window shows for the row: the file's path, or the list's caption of a DVD title.
std::string RowSourceName(const TlvFilesRecord& row, const std::string& caption);

} // namespace kestrel
