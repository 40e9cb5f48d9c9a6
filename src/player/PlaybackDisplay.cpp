// One opened file of the player: the display loop that shows each picture when it is due, the
// waveform of files without video, and the end of data.
#include "Playback.h"

#include "engine/media/MediaApi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestrel {
namespace {

// Gaps between picture times, or between a picture and the audio clock, at or beyond this many
// seconds are treated as breaks in the timeline and not waited out.
constexpr double kNoSyncThreshold = 10.0;
constexpr auto kWaveformPeriod = std::chrono::milliseconds(20);
// Luma values for the waveform's background and its trace.
constexpr std::uint8_t kBlack = 16;
constexpr std::uint8_t kWhite = 235;

// Reads `seconds` as a count since the steady clock's epoch, so a due time can be handed to
// wait_until.
std::chrono::steady_clock::time_point steadyAt(double seconds) {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds)));
}

} // namespace

// Runs until quit or abort, holding the picture lock except where a step releases it; each display
// step returns with the lock held again.
void TPlayback::RunDisplay() {
    std::unique_lock lock(m_pictMutex);
    while (!m_quit && !m_abort) {
        if (HasVideo()) {
            displayVideo(lock);
        } else {
            displayAudioOnly(lock);
        }
        // flushLogs runs without the picture lock, so other threads waiting on it are not held up
        // by the logging.
        lock.unlock();
        flushLogs();
        lock.lock();
    }
    lock.unlock();
    flushLogs();
}

// True only when input has ended, both packet queues are empty, the video side (if any) is drained
// with no picture left, and open audio is drained.
bool TPlayback::endOfData() const {
    return m_inputEnded && m_videoQueue.Size() == 0 && m_audioQueue.Size() == 0 &&
           (!HasVideo() || (m_videoDrained && m_pictures.empty())) &&
           (!m_audioOpen || m_audioDrained);
}

bool TPlayback::audioClockRunning() const {
    std::lock_guard lock(m_clockMutex);
    return m_audioClockValid;
}

// Runs once per picture, because it moves m_lastPts and m_frameTimer forward. Example: last pts
// 1.00, this pts 1.04 gives a delay of 0.04; with the audio clock at 1.02, ahead is 0.02 and the
// picture is due at t + 0.02. With the audio at 3.00 it is behind, and the clamp makes it due at
// t.
double TPlayback::pictureDue(const TPicture& picture, double t) {
    double delay = picture.Pts - m_lastPts;
    // A backward step or a jump of ten seconds or more reuses the previous delay and does not
    // store it.
    if (delay <= 0 || delay >= kNoSyncThreshold) {
        delay = m_lastDelay;
    } else {
        m_lastDelay = delay;
    }
    m_lastPts = picture.Pts;
    if (m_audioOpen && audioClockRunning()) {
        // The audio is the master: the picture goes out when the audio reaches its time. A
        // picture far ahead waits at most two frames at a time, one behind goes at once.
        const double ahead = picture.Pts - AudioClock();
        if (std::fabs(ahead) < kNoSyncThreshold) {
            m_frameTimer = t + std::clamp(ahead, 0.0, 2 * delay);
            return m_frameTimer;
        }
    }
    // Without a usable audio clock the pictures are paced by their own pts gaps from the previous
    // due time.
    m_frameTimer += delay;
    if (m_frameTimer < t - 0.5) {
        // After a stall the pictures do not race to catch up.
        m_frameTimer = t;
    }
    return m_frameTimer;
}

void TPlayback::displayVideo(std::unique_lock<std::mutex>& lock) {
    // Taken before any work, so a wake that arrives while the lock is released still ends the wait
    // below.
    const std::uint64_t seen = m_wakeCount;
    // Pictures from before the current serial are dropped; notify lets producers that wait for
    // room go on.
    while (!m_pictures.empty() && m_pictures.front().Serial != m_serial) {
        m_pictures.pop_front();
        m_pictChanged.notify_all();
    }
    const int serial = m_serial;
    if (m_redraw) {
        m_redraw = false;
        if (m_lastShown.Picture != nullptr) {
            // Wrapped again, so an aspect or surface change since the last show is taken up.
            TVideoPicturePtr again = wrap(m_lastShown.Picture->Frame, m_lastShown.Pts);
            lock.unlock();
            m_host.Show(std::move(again));
            lock.lock();
        }
        return;
    }
    if (!m_pictures.empty() && (!m_paused || m_forceShow > 0)) {
        const double t = now();
        TPicture& head = m_pictures.front();
        // While paused, or before the first picture, the timer restarts from this picture, which
        // is shown at once.
        if (m_paused || !m_frameTimerValid) {
            m_frameTimer = t;
            m_frameTimerValid = true;
            m_lastPts = head.Pts;
        } else {
            // The due time is stored in the picture, so waking early does not run pictureDue a
            // second time.
            if (head.Due < 0) {
                head.Due = pictureDue(head, t);
            }
            if (t < head.Due) {
                // Returns after the wait whether it timed out or was woken, so the loop checks
                // quit, abort and the serial again.
                m_pictChanged.wait_until(lock, steadyAt(head.Due),
                                         [&] { return m_wakeCount != seen; });
                return;
            }
            if (m_pictures.size() > 1) {
                const double step = m_pictures[1].Pts - head.Pts;
                // Example: due 5.00, next pts 0.04 later, now 5.05: later than 5.04, so this
                // picture is dropped unseen. A gap outside (0, 10) uses the picture's own
                // duration.
                const double nextDue =
                    head.Due + (step > 0 && step < kNoSyncThreshold ? step : head.Duration);
                if (t > nextDue) {
                    // Too late: the next picture is due already.
                    m_skipFactor *= 1.05;
                    m_pictures.pop_front();
                    m_pictChanged.notify_all();
                    return;
                }
            }
        }
        TPicture shown = std::move(m_pictures.front());
        m_pictures.pop_front();
        m_shownPts = shown.Pts;
        m_shownAt = t;
        m_lastShown = shown;
        if (m_paused && m_forceShow > 0) {
            --m_forceShow;
        }
        const bool pauseNow = m_pauseAfterFirst && m_paused;
        m_pauseAfterFirst = false;
        // Records that the latest seek has produced its first shown picture.
        m_seekShown = m_serialSeek.load();
        lock.unlock();
        // Host calls run without the lock, so the decoder and control threads are not held up by
        // them.
        m_pictChanged.notify_all();
        m_host.Show(shown.Picture);
        m_host.UpdatePosition(shown.Pts, false, serial);
        if (pauseNow) {
            m_host.EnterState(TPlayState::psPause);
        }
        lock.lock();
        return;
    }
    if (m_videoDrained && m_pictures.empty()) {
        // Nothing more comes for this seek: it is settled even without a new picture.
        m_seekShown = m_serialSeek.load();
    }
    if (endOfData()) {
        const double clock =
            m_shownPts >= 0 ? m_shownPts : static_cast<double>(m_startTimeUs) / AV_TIME_BASE;
        lock.unlock();
        m_host.UpdatePosition(clock, true, serial);
        lock.lock();
    }
    // Waits with no timeout; only a wake, quit or abort ends it.
    m_pictChanged.wait(lock, [&] { return m_wakeCount != seen || m_quit || m_abort; });
}

void TPlayback::displayAudioOnly(std::unique_lock<std::mutex>& lock) {
    const std::uint64_t seen = m_wakeCount;
    const int serial = m_serial;
    // Draws while playing, and while paused only for a forced show or a redraw request.
    const bool draw = !m_options.DisableDisplay && (!m_paused || m_forceShow > 0 || m_redraw);
    m_redraw = false;
    if (m_forceShow > 0) {
        --m_forceShow;
    }
    const bool pauseNow = m_pauseAfterFirst && m_paused;
    m_pauseAfterFirst = false;
    const bool ended = endOfData();
    lock.unlock();
    if (draw) {
        m_host.Show(drawWaveform());
    }
    m_host.UpdatePosition(AudioClock(), ended, serial);
    if (pauseNow) {
        m_host.EnterState(TPlayState::psPause);
    }
    lock.lock();
    // Paused: waits for a wake. Playing: the waveform is redrawn about every 20 ms.
    if (m_paused) {
        m_pictChanged.wait(lock, [&] { return m_wakeCount != seen || m_quit || m_abort; });
    } else {
        m_pictChanged.wait_for(lock, kWaveformPeriod,
                               [&] { return m_wakeCount != seen || m_quit || m_abort; });
    }
}

// Aspect is chosen in order: the host's positive setting, a negative setting meaning the surface's
// own shape, then the frame's pixel aspect. Example: 720x576 with pixel aspect 16:15 gives 16/15 ×
// 720 / 576 ≈ 1.333.
TVideoPicturePtr TPlayback::wrap(std::shared_ptr<const AVFrame> frame, double pts) const {
    auto picture = std::make_shared<TVideoPicture>();
    const float setting = m_host.AspectSetting();
    double aspect = 0;
    if (setting > 0) {
        aspect = setting;
    } else if (setting < 0) {
        const TSurfaceSize size = m_host.SurfaceSize();
        if (size.Width > 0 && size.Height > 0) {
            aspect = static_cast<double>(size.Width) / size.Height;
        }
    }
    if (aspect <= 0) {
        AVRational sar = frame->sample_aspect_ratio;
        if (sar.num <= 0 || sar.den <= 0) {
            // A frame without a valid pixel aspect takes the stream's, then square pixels.
            sar = m_videoStream != nullptr ? m_videoStream->sample_aspect_ratio : AVRational{1, 1};
        }
        const double pixel =
            sar.num > 0 && sar.den > 0 ? static_cast<double>(sar.num) / sar.den : 1.0;
        aspect = frame->height > 0 ? pixel * frame->width / frame->height : 1.0;
    }
    picture->DisplayAspect = aspect;
    // Microseconds from the file's start: pts 2.5 s with a start of 500000 µs gives 2000000.
    picture->PtsUs = static_cast<std::int64_t>(std::llround(pts * 1e6)) - m_startTimeUs;
    picture->Frame = std::move(frame);
    return picture;
}

TVideoPicturePtr TPlayback::drawWaveform() {
    TSurfaceSize size = m_host.SurfaceSize();
    if (size.Width <= 0 || size.Height <= 0) {
        size = {640, 480};
    }
    // Sizes are rounded down to even and kept at least 2, since the 4:2:0 chroma planes are half
    // the size on each side.
    const int width = std::max(2, size.Width & ~1);
    const int height = std::max(2, size.Height & ~1);
    FramePtr frame(av().util.av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    if (av().util.av_frame_get_buffer(frame.get(), 0) < 0) {
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        // Rows are filled one by one because linesize can be larger than the width.
        std::memset(frame->data[0] + y * frame->linesize[0], kBlack, width);
    }
    for (int plane = 1; plane < 3; ++plane) {
        for (int y = 0; y < height / 2; ++y) {
            // 128 in both chroma planes leaves the picture without colour.
            std::memset(frame->data[plane] + y * frame->linesize[plane], 128, width / 2);
        }
    }
    const int channels = std::max(1, static_cast<int>(m_audioSpec.channels));
    // Interleaved samples: one frame of all channels for each pixel column.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(width) * channels);
    {
        std::lock_guard lock(m_waveMutex);
        // The newest samples, less the device buffer that has not been heard yet.
        const std::size_t ring = m_wave.size();
        const std::size_t back =
            samples.size() + static_cast<std::size_t>(m_audioSpec.samples) * channels;
        // Example: ring 48000, write index 1000, width 640, 2 channels, device buffer 1024 frames:
        // back is 1280 + 2048 = 3328, so reading starts at 45672.
        std::size_t index = (m_waveIndex + ring - back % ring) % ring;
        // Moved back to a frame's first sample, so sample k × channels + c is always channel c.
        index -= index % channels;
        for (std::int16_t& sample : samples) {
            sample = m_wave[index];
            index = (index + 1) % ring;
        }
    }
    const int band = height / channels;
    // Half the trace reaches 45% of the band, so a full-scale sample fills about 90% of it.
    // Example: a band of 240 gives scale 108; a sample of 16384 draws 54 pixels from the centre.
    const int scale = band * 9 / 20;
    auto luma = [&](int x, int y) -> std::uint8_t& {
        return frame->data[0][y * frame->linesize[0] + x];
    };
    for (int channel = 0; channel < channels; ++channel) {
        const int top = channel * band;
        const int centre = top + band / 2;
        for (int x = 0; x < width; ++x) {
            const int value =
                (samples[static_cast<std::size_t>(x) * channels + channel] * scale) >> 15;
            const int from = value >= 0 ? centre : centre + value;
            const int to = value >= 0 ? centre + value : centre;
            for (int y = std::max(from, 0); y <= std::min(to, height - 1); ++y) {
                luma(x, y) = kWhite;
            }
        }
        // A line at the top of each band after the first separates the channels.
        if (channel > 0) {
            for (int x = 0; x < width; ++x) {
                luma(x, top) = kWhite;
            }
        }
    }
    auto picture = std::make_shared<TVideoPicture>();
    picture->DisplayAspect = static_cast<double>(width) / height;
    picture->PtsUs = -1;
    // The deleter frees the frame through the same library that allocated it; const_cast is needed
    // because the pointer holds a const frame.
    picture->Frame = std::shared_ptr<const AVFrame>(frame.release(), [](const AVFrame* done) {
        AVFrame* mutableFrame = const_cast<AVFrame*>(done);
        av().util.av_frame_free(&mutableFrame);
    });
    return picture;
}

} // namespace kestrel
