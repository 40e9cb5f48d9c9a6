// The preview player component: open, stop, pause, seek, snapshots, the hook and the events.
#include "MediaPlayer.h"

#include "common/MainThreadDispatcher.h"
#include "engine/media/EngineLocks.h"
#include "engine/media/LibraryLoader.h"
#include "engine/media/MediaApi.h"
#include "engine/media/UnicodeProtocol.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

namespace kestrel {
namespace {

// Positions are reported only after moving more than 10000 µs (10 ms) from the last reported one.
constexpr std::int64_t kPositionStepUs = 10000;
// How long waitPumping sleeps between checks of its condition.
constexpr auto kWaitStep = std::chrono::milliseconds(5);

} // namespace

TMediaPlayer::TMediaPlayer() = default;

// The handlers are cleared under m_handlerMutex before stopping, so the event thread, which copies
// them under the same mutex, calls none during teardown, and EnterState(psStop) then posts Quit so
// the event thread ends.
TMediaPlayer::~TMediaPlayer() {
    {
        std::lock_guard lock(m_handlerMutex);
        m_onPosition = nullptr;
        m_onState = nullptr;
        m_onHook = nullptr;
    }
    Stop(true);
}

// On failure the loader's error is kept for LastError and false is returned.
bool TMediaPlayer::LoadLibraries(const std::string& folder) {
    TLibraryLoader& loader = LibraryLoader();
    loader.SetLibraryPath(folder);
    if (!loader.LoadLibs(kPlayerLibraries)) {
        std::lock_guard lock(m_mutex);
        m_lastError = loader.LastError();
        return false;
    }
    return true;
}

bool TMediaPlayer::LibrariesLoaded() const {
    return LibraryLoader().AreLibsLoaded(kPlayerLibraries);
}

std::string TMediaPlayer::LastError() const {
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

void TMediaPlayer::fail(const std::string& text) {
    {
        std::lock_guard lock(m_mutex);
        m_lastError = text;
    }
    Log(TLogLevel::llError, text);
}

// Returns a shared copy, so callers keep the playback alive even if the play thread resets
// m_playback meanwhile.
std::shared_ptr<TPlayback> TMediaPlayer::current() const {
    std::lock_guard lock(m_mutex);
    return m_playback;
}

bool TMediaPlayer::Open(const std::string& FileName, IVideoSurface* Surface, bool StartPaused) {
    if (!LibrariesLoaded()) {
        fail("libav or libsdl not loaded.");
        return false;
    }
    // The previous playback is stopped and its threads joined first, so one pair of threads runs
    // at a time.
    Stop(true);

    TPlaybackOptions options;
    options.FileName = ToLibraryFileName(FileName);
    options.StartPaused = StartPaused;
    options.DisableAudio = DisableAudio;
    options.DisableVideo = DisableVideo || DisableDisplay;
    options.DisableDisplay = DisableDisplay;
    options.FrameWidth = FrameWidth;
    options.FrameHeight = FrameHeight;
    IPlaybackHost& host = *this;
    auto playback = std::make_shared<TPlayback>(host, std::move(options));
    m_position = -1;
    m_reported = false;
    m_endReported = false;
    m_lastReported = -1;
    m_positionSerial = 0;
    {
        std::lock_guard lock(m_mutex);
        m_surface = Surface;
        m_lastShown.reset();
        // Published as m_opening so that a Stop from another thread can abort the playback while
        // it is still opening.
        m_opening = playback;
    }
    try {
        playback->Start();
    } catch (const std::system_error&) {
        {
            std::lock_guard lock(m_mutex);
            m_opening.reset();
        }
        fail("SDL_CreateThread() failed.");
        return false;
    }
    // OpenStatus is 0 while opening, 1 on success and any other value on failure, whose text
    // OpenError gives.
    waitPumping([&] { return playback->OpenStatus() != 0; });
    {
        std::lock_guard lock(m_mutex);
        m_opening.reset();
    }
    if (playback->OpenStatus() != 1) {
        const std::string error = playback->OpenError();
        playback->Close();
        fail(error);
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_playback = playback;
    }
    m_probe.Attach(playback->Format());

    // Image sequences report a duration of 0; frame width and height are -1 when there is no video
    // or its width is not known.
    const std::int64_t duration = playback->ImageSequence() ? 0 : playback->DurationUs();
    const bool sized = playback->HasVideo() && playback->VideoWidth() > 0;
    const int frameWidth = sized ? playback->VideoWidth() : -1;
    const int frameHeight = sized ? playback->VideoHeight() : -1;
    TFileOpenEvent onFileOpen;
    {
        std::lock_guard lock(m_handlerMutex);
        onFileOpen = m_onFileOpen;
    }
    int screenWidth = m_screenWidth;
    int screenHeight = m_screenHeight;
    if (onFileOpen) {
        deliver([&] {
            onFileOpen(*this, duration, frameWidth, frameHeight, screenWidth, screenHeight);
        });
    }
    // If the screen size is still unset after the handler, the surface's own size is used.
    if ((screenWidth == 0 || screenHeight == 0) && Surface != nullptr) {
        const TSurfaceSize size = Surface->Size();
        screenWidth = size.Width;
        screenHeight = size.Height;
    }
    SetScreenSize(screenWidth, screenHeight);

    {
        // The ring is emptied before the event thread starts so no entry from an earlier playback
        // is delivered.
        std::lock_guard lock(m_ringMutex);
        m_ringRead = m_ringWrite = 0;
    }
    m_eventThreadDone = false;
    m_playThreadIdle = false;
    m_eventThread = std::thread([this] { eventThread(); });
    m_playThread = std::thread([this, playback] { playThread(playback); });
    return true;
}

// Posts psPlay, runs the display until it returns, closes the playback, then posts psStop. The
// playback moves to m_closed, keeping it alive until Stop(true) has closed the probe;
// m_playThreadIdle is set last so waiters see all of this done.
void TMediaPlayer::playThread(std::shared_ptr<TPlayback> playback) {
    EnterState(TPlayState::psPlay);
    try {
        playback->RunDisplay();
    } catch (const std::exception& error) {
        Log(TLogLevel::llFatal, std::string("PlayThread Exception: ") + error.what());
    }
    playback->Close();
    {
        std::lock_guard lock(m_mutex);
        // Only if it is still the current playback.
        if (m_playback == playback) {
            m_playback.reset();
            m_closed = playback;
        }
        m_lastShown.reset();
    }
    m_position = -1;
    EnterState(TPlayState::psStop);
    m_playThreadIdle = true;
}

// Aborts an opening playback and asks a running one to quit; with WaitForClose false it returns at
// once and the threads finish on their own.
void TMediaPlayer::Stop(bool WaitForClose) {
    std::shared_ptr<TPlayback> playback;
    std::shared_ptr<TPlayback> opening;
    {
        std::lock_guard lock(m_mutex);
        playback = m_playback;
        opening = m_opening;
    }
    if (opening != nullptr) {
        opening->Abort();
    }
    if (playback != nullptr) {
        playback->RequestQuit();
    }
    if (!WaitForClose) {
        return;
    }
    joinThreads();
    // Nothing reads the closed file any more: the probe lets go of it first.
    m_probe.Close();
    std::lock_guard lock(m_mutex);
    // Released only after the probe is closed, since the probe was attached to this playback's
    // format.
    m_closed.reset();
}

// Each thread is waited for with pumping before the join, so main-thread work handed over by the
// other threads keeps running while this thread waits.
void TMediaPlayer::joinThreads() {
    waitPumping([this] { return m_playThreadIdle.load(); });
    if (m_playThread.joinable()) {
        m_playThread.join();
    }
    // The event thread may be handing psStop to this thread.
    waitPumping([this] { return m_eventThreadDone.load(); });
    if (m_eventThread.joinable()) {
        m_eventThread.join();
    }
}

// Polls done every 5 ms; on the main thread it also pumps the dispatcher, so handlers that deliver
// hands to the main thread can still run while it waits.
void TMediaPlayer::waitPumping(const std::function<bool()>& done) {
    IMainThreadDispatcher* dispatcher = MainThreadDispatcher();
    const bool pump = dispatcher != nullptr && dispatcher->isMainThread();
    while (!done()) {
        if (pump) {
            dispatcher->pump();
        }
        std::this_thread::sleep_for(kWaitStep);
    }
}

// Does nothing without a playback or when already paused, so psPause is not posted twice.
void TMediaPlayer::Pause() {
    const auto playback = current();
    if (playback == nullptr || playback->Paused()) {
        return;
    }
    playback->SetPaused(true);
    EnterState(TPlayState::psPause);
}

void TMediaPlayer::Resume() {
    const auto playback = current();
    if (playback == nullptr || !playback->Paused()) {
        return;
    }
    playback->SetPaused(false);
    EnterState(TPlayState::psResume);
}

// Reports true when no playback is open.
bool TMediaPlayer::IsPaused() const {
    const auto playback = current();
    return playback == nullptr || playback->Paused();
}

void TMediaPlayer::StepFrame() {
    if (const auto playback = current(); playback != nullptr) {
        playback->Step();
    }
}

// Waits only when StepBack accepted the request.
void TMediaPlayer::StepFrameBack() {
    if (const auto playback = current(); playback != nullptr && playback->StepBack()) {
        waitSeek(playback);
    }
}

// Stepping back needs video, a positive duration and no image sequence.
bool TMediaPlayer::CanStepBack() const {
    const auto playback = current();
    return playback != nullptr && playback->HasVideo() && playback->DurationUs() > 0 &&
           !playback->ImageSequence();
}

// Time seeks are clamped to [0, duration] and shifted by the start time: with a duration of
// 60000000 µs and a start of 1000000 µs, -2000000 gives 1000000 with hint 1, and 90000000 gives
// 61000000 with hint 0. Byte seeks pass Position unchanged with hint 0.
void TMediaPlayer::Seek(std::uint8_t Flags, bool WaitForSeekEnd, std::int64_t Position) {
    const auto playback = current();
    if (playback == nullptr) {
        return;
    }
    std::int64_t target = Position;
    std::int64_t hint = 0;
    if ((Flags & AVSEEK_FLAG_BYTE) == 0) {
        target = std::max<std::int64_t>(Position, 0);
        if (playback->DurationUs() > 0) {
            target = std::min(target, playback->DurationUs());
        }
        target += playback->StartTimeUs();
        hint = Position <= 0 ? 1 : 0;
    }
    playback->RequestSeek(target, hint, Flags);
    if (WaitForSeekEnd) {
        waitSeek(playback);
    }
}

// Byte seeks move from the current I/O position by Increment seconds of bit rate: 10 at 800000
// bit/s moves 1000000 bytes, and without a bit rate 180000 bytes per second are assumed. Time
// seeks add Increment to the master clock: 12.5 s and -5 give a target of 7500000 µs and a hint of
// -5000000.
void TMediaPlayer::SeekRelative(std::uint8_t Flags, bool WaitForSeekEnd, double Increment) {
    const auto playback = current();
    if (playback == nullptr) {
        return;
    }
    std::int64_t target;
    std::int64_t hint;
    if ((Flags & AVSEEK_FLAG_BYTE) != 0) {
        const std::int64_t rate = playback->Format()->bit_rate;
        hint = static_cast<std::int64_t>(rate > 0 ? Increment * rate / 8 : Increment * 180000);
        const AVIOContext* io = playback->Format()->pb;
        target = (io != nullptr ? io->pos : 0) + hint;
    } else {
        target = std::llround((playback->MasterClock() + Increment) * 1e6);
        hint = std::llround(Increment * 1e6);
    }
    playback->RequestSeek(target, hint, Flags);
    if (WaitForSeekEnd) {
        waitSeek(playback);
    }
}

// Also ends when a quit was requested or the play thread has finished, so it cannot wait on a
// playback that will never settle.
void TMediaPlayer::waitSeek(const std::shared_ptr<TPlayback>& playback) {
    waitPumping([&] {
        return playback->SeekSettled() || playback->QuitRequested() || m_playThreadIdle.load();
    });
}

// Returns the one snapshot bitmap, overwritten by each call: 0 × 0 without video or when
// conversion fails, a blank picture of the video size before anything has been shown, and
// otherwise the last shown picture, whose timestamp goes to PTS (-1 in every other case).
TBgrPicture& TMediaPlayer::CurrentFrame(std::int64_t* PTS) {
    const auto playback = current();
    TVideoPicturePtr shown;
    {
        std::lock_guard lock(m_mutex);
        shown = m_lastShown;
    }
    TBgrPicture& bitmap = m_snapshot.Bitmap();
    if (PTS != nullptr) {
        *PTS = -1;
    }
    if (playback == nullptr || !playback->HasVideo()) {
        bitmap.Resize(0, 0);
        return bitmap;
    }
    if (shown == nullptr || shown->PtsUs < 0) {
        bitmap.Resize(playback->VideoWidth(), playback->VideoHeight());
        return bitmap;
    }
    if (!m_snapshot.FromFrame(shown->Frame.get())) {
        bitmap.Resize(0, 0);
        return bitmap;
    }
    if (PTS != nullptr) {
        *PTS = shown->PtsUs;
    }
    return bitmap;
}

// exchange returns the previous value, so a redraw is asked for only when the ratio actually
// changes.
void TMediaPlayer::SetAspectRatio(float value) {
    if (m_aspectRatio.exchange(value) == value) {
        return;
    }
    if (const auto playback = current(); playback != nullptr) {
        playback->Redraw();
    }
}

// Clamped to 0 through SDL_MIX_MAXVOLUME.
void TMediaPlayer::SetAudioVolume(int value) {
    m_volume = std::clamp(value, 0, SDL_MIX_MAXVOLUME);
}

void TMediaPlayer::SetScreenSize(int width, int height) {
    m_screenWidth = width;
    m_screenHeight = height;
}

void TMediaPlayer::SetOnFileOpen(TFileOpenEvent handler) {
    std::lock_guard lock(m_handlerMutex);
    m_onFileOpen = std::move(handler);
}

void TMediaPlayer::SetOnPosition(TPositionEvent handler) {
    std::lock_guard lock(m_handlerMutex);
    m_onPosition = std::move(handler);
}

void TMediaPlayer::SetOnState(TPlayStateEvent handler) {
    std::lock_guard lock(m_handlerMutex);
    m_onState = std::move(handler);
}

void TMediaPlayer::SetOnHook(THookEvent handler) {
    std::lock_guard lock(m_handlerMutex);
    m_onHook = std::move(handler);
}

// An explicitly set screen size wins; otherwise the surface is asked under m_mutex, and without a
// surface the size is empty.
TSurfaceSize TMediaPlayer::SurfaceSize() const {
    const int width = m_screenWidth;
    const int height = m_screenHeight;
    if (width > 0 && height > 0) {
        return {width, height};
    }
    std::lock_guard lock(m_mutex);
    return m_surface != nullptr ? m_surface->Size() : TSurfaceSize{};
}

// Converts the frame to a BGR bitmap, runs the hook handler on it under the bitmap's canvas lock,
// then converts the bitmap back into the frame. The handler is called directly here, not through
// deliver.
void TMediaPlayer::HookPicture(AVFrame* frame, std::int64_t ptsUs) {
    if (!m_hookOn) {
        return;
    }
    THookEvent handler;
    {
        std::lock_guard lock(m_handlerMutex);
        handler = m_onHook;
    }
    if (!handler) {
        return;
    }
    if (!m_hook.FromFrame(frame)) {
        Log(TLogLevel::llError, "Cannot initialize the toRGB conversion context");
        return;
    }
    TBgrPicture& bitmap = m_hook.Bitmap();
    std::string error;
    bool failed = false;
    try {
        std::lock_guard canvas(bitmap.CanvasLock());
        handler(*this, bitmap, ptsUs);
    } catch (const std::exception& raised) {
        failed = true;
        error = raised.what();
    } catch (...) {
        failed = true;
    }
    // A failed handler leaves the frame as decoded: nothing is written back. A non-standard
    // exception leaves the logged text empty.
    if (failed) {
        Log(TLogLevel::llError, "Error occurs OnHook: " + error);
        return;
    }
    if (!m_hook.ToFrame(frame)) {
        Log(TLogLevel::llError, "Cannot initialize the fromRGB conversion context");
    }
}

// Kept as m_lastShown for CurrentFrame; presenting happens outside m_mutex.
void TMediaPlayer::Show(TVideoPicturePtr picture) {
    if (picture == nullptr) {
        return;
    }
    IVideoSurface* surface;
    {
        std::lock_guard lock(m_mutex);
        m_lastShown = picture;
        surface = m_surface;
    }
    if (surface != nullptr) {
        surface->Present(std::move(picture));
    }
}

// Turns the clock (seconds) into a position in µs from the start of the file, sends throttled
// position events and posts psEnd once the data is exhausted.
void TMediaPlayer::UpdatePosition(double clock, bool endOfData, int serial) {
    const auto playback = current();
    if (playback == nullptr || playback->ImageSequence()) {
        return;
    }
    // A new serial resets the end flag, so psEnd can be posted again after the playback moves on.
    if (serial != m_positionSerial) {
        m_positionSerial = serial;
        m_endReported = false;
    }
    const std::int64_t duration = playback->DurationUs();
    std::int64_t position = std::llround(clock * 1e6) - playback->StartTimeUs();
    // For audio-only files whose audio ends before the container's duration, a position past the
    // audio's end counts as the end.
    if (!playback->HasVideo() && playback->AudioDurationUs() > 0 &&
        position >= playback->AudioDurationUs() && position < duration) {
        position = duration;
    }
    if (endOfData && duration > 0) {
        // All data has played: the position is the end, however the last timestamps fell.
        position = duration;
    }
    m_position = position;
    // At the end lastReported is set to 0 unless it already holds the duration, forcing one
    // report: with a duration of 5000000 and lastReported 4995000, the distance becomes 5000000
    // and the duration is reported; later calls find it equal and stay quiet.
    if (duration > 0 && position >= duration) {
        position = duration;
        if (m_lastReported != duration) {
            m_lastReported = 0;
        }
    }
    if (!m_reported || std::llabs(position - m_lastReported) > kPositionStepUs) {
        bool wanted;
        {
            std::lock_guard lock(m_handlerMutex);
            wanted = static_cast<bool>(m_onPosition);
        }
        // Posted only when a position handler is set, though the throttle state is updated either
        // way.
        if (wanted) {
            post({TEntryKind::Position, position, TPlayState::psPlay});
        }
        m_reported = true;
        m_lastReported = position;
    }
    // psEnd is posted once per serial.
    if (endOfData && !m_endReported) {
        m_endReported = true;
        EnterState(TPlayState::psEnd);
    }
}

// Without a state handler, only psStop posts anything: a Quit entry, so the event thread still
// ends.
void TMediaPlayer::EnterState(TPlayState state) {
    bool wanted;
    {
        std::lock_guard lock(m_handlerMutex);
        wanted = static_cast<bool>(m_onState);
    }
    if (wanted) {
        post({TEntryKind::State, 0, state});
    } else if (state == TPlayState::psStop) {
        post({TEntryKind::Quit, 0, state});
    }
}

// An entry of the same kind as the newest unread one replaces it; when the ring fills, the oldest
// unread entry is dropped. Since Quit differs from Position and State, it is always added as a new
// entry.
void TMediaPlayer::post(const TEntry& entry) {
    {
        std::lock_guard lock(m_ringMutex);
        const int last = (m_ringWrite + kRingSize - 1) % kRingSize;
        if (m_ringRead != m_ringWrite && m_ring[last].Kind == entry.Kind) {
            // The host has not seen the previous one yet: only the latest matters.
            m_ring[last] = entry;
        } else {
            m_ring[m_ringWrite] = entry;
            m_ringWrite = (m_ringWrite + 1) % kRingSize;
            if (m_ringWrite == m_ringRead) {
                m_ringRead = (m_ringRead + 1) % kRingSize;
            }
        }
    }
    m_ringNotEmpty.notify_one();
}

// Takes entries in order and hands them to the current handlers on the main thread; handler
// exceptions are logged and do not end the loop. Only Quit or a delivered psStop ends it.
void TMediaPlayer::eventThread() {
    for (;;) {
        TEntry entry;
        {
            std::unique_lock lock(m_ringMutex);
            m_ringNotEmpty.wait(lock, [this] { return m_ringRead != m_ringWrite; });
            entry = m_ring[m_ringRead];
            m_ringRead = (m_ringRead + 1) % kRingSize;
        }
        // Quit ends the thread without calling any handler.
        if (entry.Kind == TEntryKind::Quit) {
            break;
        }
        try {
            if (entry.Kind == TEntryKind::Position) {
                TPositionEvent handler;
                {
                    std::lock_guard lock(m_handlerMutex);
                    handler = m_onPosition;
                }
                if (handler) {
                    deliver([&] { handler(*this, entry.Position); });
                }
            } else {
                TPlayStateEvent handler;
                {
                    std::lock_guard lock(m_handlerMutex);
                    handler = m_onState;
                }
                if (handler) {
                    deliver([&] { handler(*this, entry.State); });
                }
            }
        } catch (const std::exception& error) {
            Log(TLogLevel::llError, error.what());
        }
        if (entry.Kind == TEntryKind::State && entry.State == TPlayState::psStop) {
            break;
        }
    }
    m_eventThreadDone = true;
}

// File-open, position and state handlers all run through here.
void TMediaPlayer::deliver(const std::function<void()>& call) {
    RunOnMainThread(m_inMainThread, call);
}

void TMediaPlayer::Log(TLogLevel level, const std::string& text) {
    TEngineLogger::GlobalLogger().Log(this, level, text);
}

// Read failures are kept for LastError and logged as errors.
void TMediaPlayer::ReadFailed(const std::string& text) {
    fail(text);
}

} // namespace kestrel
