// One opened file of the player: opening, the read thread, seeks and the controls.
#include "Playback.h"

#include "common/TextUtil.h"
#include "dvd/DVDPlugIn.h"
#include "engine/media/CodecLock.h"
#include "engine/media/EngineException.h"
#include "engine/media/MediaApi.h"
#include "engine/media/UnicodeProtocol.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kestrel {
namespace {

// The read thread stops reading while the queues hold this much together...
constexpr std::int64_t kMaxQueueBytes = 15 * 1024 * 1024;
// ...or while each open stream's queue is past its fill target.
constexpr std::int64_t kAudioQueueTarget = 327680;
// A video or subtitle queue still asks for more input while it holds at most this many packets.
constexpr std::size_t kPacketQueueTarget = 5;
// How long the read thread sleeps when the queues are full, the input has ended or the demuxer
// says to try again; waitRead ends the sleep early on abort or on a new seek.
constexpr auto kReadPoll = std::chrono::milliseconds(10);
// The sleep between checks for abort once the read loop has ended for good.
constexpr auto kReadRetry = std::chrono::milliseconds(100);
// Containers without an index (program streams) may land a seek after the target; the seek is
// then repeated from up to this far before it.
constexpr std::int64_t kMaxSeekBackoffUs = 8 * AV_TIME_BASE;

// A packet with no data: queued after the last real packet as the end-of-input mark.
PacketPtr endPacket() {
    return PacketPtr(av().codec.av_packet_alloc());
}

} // namespace

// Starting paused also sets one forced picture, so that the first picture is shown while playback
// stays paused.
TPlayback::TPlayback(IPlaybackHost& host, TPlaybackOptions options)
    : m_host(host), m_options(std::move(options)) {
    m_paused = m_options.StartPaused;
    m_pauseAfterFirst = m_options.StartPaused;
    m_forceShow = m_options.StartPaused ? 1 : 0;
    m_wave.assign(131072, 0);
}

TPlayback::~TPlayback() {
    Close();
}

// The read thread first opens the input, then reads; the outcome is reported through the status
// (-1 when opening failed, 1 once open) and OpenError.
void TPlayback::Start() {
    m_readThread = std::thread([this] { readThread(); });
}

// The read thread writes the message, so it is read under the status mutex.
std::string TPlayback::OpenError() const {
    std::lock_guard lock(m_statusMutex);
    return m_openError;
}

void TPlayback::setStatus(int status) {
    m_status = status;
}

// The flag is set first so interruptCallback makes any blocking demuxer call return; aborting the
// queues releases decoders blocked in Get; wake releases waiters on the picture condition.
void TPlayback::Abort() {
    m_abort = true;
    m_videoQueue.Abort();
    m_audioQueue.Abort();
    m_subtitleQueue.Abort();
    { std::lock_guard lock(m_readMutex); }
    // Taking and releasing m_readMutex before notifying means a read thread that has just checked
    // its predicate is already waiting and cannot miss this wake-up.
    m_readWake.notify_all();
    wake();
}

// Runs at most once, from here or the destructor; threads are aborted before they are joined, so a
// join never waits on a blocked read or an empty queue.
void TPlayback::Close() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    Abort();
    for (std::thread* thread : {&m_readThread, &m_videoThread, &m_subtitleThread}) {
        if (thread->joinable()) {
            thread->join();
        }
    }
    // The audio callback must be gone before the decoder it reads is freed.
    if (const SDL_AudioDeviceID device = m_audioDevice.exchange(0); device != 0) {
        av().sdl.SDL_CloseAudioDevice(device);
    }
    // The audio subsystem is quit only if this playback initialised it.
    if (m_sdlAudioInit) {
        av().sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_sdlAudioInit = false;
        // Nothing else of SDL is in use: shut it down, so nothing of it stays behind.
        if (av().sdl.SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            av().sdl.SDL_Quit();
        }
    }
}

// Called by the demuxer during blocking I/O; a nonzero result makes the pending open, probe or
// read fail, so each returns soon after Abort.
int TPlayback::interruptCallback(void* opaque) noexcept {
    return static_cast<TPlayback*>(opaque)->m_abort.load() ? 1 : 0;
}

// Returns on abort, on a pending seek or after the timeout; the lock order is m_readMutex, then
// m_seekMutex.
void TPlayback::waitRead(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_readMutex);
    m_readWake.wait_for(lock, timeout, [this] {
        std::lock_guard seekLock(m_seekMutex);
        return m_abort.load() || m_seekPending;
    });
}

// An open failure stores its message, sets status -1 and ends the thread; an exception from the
// read loop is logged and treated as the end of input.
void TPlayback::readThread() noexcept {
    try {
        openInput();
    } catch (const std::exception& error) {
        {
            std::lock_guard lock(m_statusMutex);
            m_openError = error.what();
        }
        // The early return also frees SDL's per-thread data for this thread.
        av().sdl.SDL_TLSCleanup();
        setStatus(-1);
        return;
    }
    setStatus(1);
    try {
        readLoop();
    } catch (const std::exception& error) {
        m_host.Log(TLogLevel::llError, error.what());
        m_inputEnded = true;
    }
    // A loop left for good idles until the playback closes, so queued data still plays.
    while (!m_abort) {
        waitRead(kReadRetry);
    }
    // SDL keeps per-thread data for the threads that call it; this one is not SDL's own.
    av().sdl.SDL_TLSCleanup();
}

void TPlayback::openInput() {
    const AVIOInterruptCB interrupt{interruptCallback, this};
    AVDictionary* options = nullptr;
    // The frame size is passed to the demuxer only when both sides are set, for example "720x576".
    if (m_options.FrameWidth > 0 && m_options.FrameHeight > 0) {
        const std::string size = StrFormat("%dx%d", m_options.FrameWidth, m_options.FrameHeight);
        av().util.av_dict_set(&options, "video_size", size.c_str(), 0);
    }
    // The option dictionary is freed on both the failing and the succeeding path.
    try {
        m_format = OpenInput(m_options.FileName, nullptr, &options, &interrupt);
    } catch (...) {
        av().util.av_dict_free(&options);
        throw;
    }
    av().util.av_dict_free(&options);
    FindStreamInfo(m_format.get(), nullptr);
    // Clears any end-of-file state left on the I/O context after stream probing, before reading
    // begins.
    if (m_format->pb != nullptr) {
        m_format->pb->eof_reached = 0;
    }
    const char* formatName = m_format->iformat != nullptr ? m_format->iformat->name : "";
    // Read errors of image sequences are not logged by the read loop.
    m_imageSequence = std::string_view(formatName) == "image2";
    // An unknown start counts as 0 and an unknown length as -1; StepBack does nothing when the
    // length is not positive.
    m_startTimeUs = m_format->start_time != AV_NOPTS_VALUE ? m_format->start_time : 0;
    m_durationUs = m_format->duration != AV_NOPTS_VALUE ? m_format->duration : -1;

    // Every stream is discarded first; openComponent re-enables only those it opens, so the
    // demuxer drops the packets of all others.
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        m_format->streams[i]->discard = AVDISCARD_ALL;
    }
    // Audio is chosen in relation to the chosen video stream, and subtitles only exist when video
    // is open.
    const int video = m_options.DisableVideo
                          ? -1
                          : av().format.av_find_best_stream(m_format.get(), AVMEDIA_TYPE_VIDEO, -1,
                                                            -1, nullptr, 0);
    const int audio = m_options.DisableAudio
                          ? -1
                          : av().format.av_find_best_stream(m_format.get(), AVMEDIA_TYPE_AUDIO, -1,
                                                            video, nullptr, 0);
    const int subtitle = m_options.DisableVideo || video < 0
                             ? -1
                             : av().format.av_find_best_stream(
                                   m_format.get(), AVMEDIA_TYPE_SUBTITLE, -1, video, nullptr, 0);
    // A component that fails to open is only logged; opening fails as a whole only when neither
    // audio nor video opened, so a subtitle stream alone is not enough.
    for (int index : {audio, video, subtitle}) {
        if (index >= 0) {
            openComponent(index);
        }
    }
    if (!m_audioOpen && m_videoDecoder == nullptr) {
        throw EngineException(FromLibraryFileName(m_options.FileName) +
                              ": could not open codecs, no stream to play.");
    }
    // Decoder threads start only after every component is open.
    if (m_videoDecoder != nullptr) {
        m_videoThread = std::thread([this] { videoThread(); });
    }
    if (m_subtitleDecoder != nullptr) {
        m_subtitleThread = std::thread([this] { subtitleThread(); });
    }
    // The audio device is opened paused; unpausing it starts the callback.
    if (m_audioOpen) {
        av().sdl.SDL_PauseAudioDevice(m_audioDevice, 0);
    }
}

// Returns false, with the stream left discarded, when there is no decoder, the parameters cannot
// be copied or the codec does not open.
bool TPlayback::openComponent(int streamIndex) {
    AVStream* stream = m_format->streams[streamIndex];
    const AVCodec* codec = av().codec.avcodec_find_decoder(stream->codecpar->codec_id);
    CodecContextPtr decoder(codec != nullptr ? av().codec.avcodec_alloc_context3(codec) : nullptr);
    int result = -1;
    if (decoder != nullptr &&
        av().codec.avcodec_parameters_to_context(decoder.get(), stream->codecpar) >= 0) {
        decoder->pkt_timebase = stream->time_base;
        decoder->thread_count = 1;
        decoder->workaround_bugs = FF_BUG_AUTODETECT;
        decoder->err_recognition = AV_EF_CAREFUL;
        decoder->error_concealment = FF_EC_GUESS_MVS | FF_EC_DEBLOCK;
        // rfind at position 0 tests whether the file name starts with the DVD prefix.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE &&
            m_options.FileName.rfind(kOpenDVDPrefix, 0) == 0) {
            // A DVD's subpictures take their colours from the title, not from the stream.
            std::string palette;
            std::string root;
            TDVDTitleChoice choice;
            try {
                // A name that parses as a DVD title takes that title's palette, anything else the
                // general subpicture palette; an EngineException leaves the palette empty, and the
                // option is then not set.
                palette = ParseDVDTitleInput(m_options.FileName, root, choice)
                              ? DVDTitlePalette(choice.TitleIndex)
                              : DVDSubtitlePalette();
            } catch (const EngineException&) {
                palette.clear();
            }
            if (!palette.empty()) {
                av().util.av_opt_set(decoder->priv_data, "palette", palette.c_str(), 0);
            }
        }
        result = OpenCodec(decoder.get(), codec, nullptr);
    }
    if (result < 0) {
        m_host.Log(TLogLevel::llError, "avcodec_open() failed.");
        return false;
    }
    // The stream's packets are read only from here on, once its decoder opened.
    stream->discard = AVDISCARD_DEFAULT;
    switch (stream->codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        m_videoDecoder = std::move(decoder);
        m_videoStream = stream;
        break;
    case AVMEDIA_TYPE_AUDIO:
        m_audioDecoder = std::move(decoder);
        m_audioStream = stream;
        // If the device cannot open, the audio component is undone completely, so playback can go
        // on with video alone.
        if (!openAudioDevice()) {
            m_audioDecoder.reset();
            m_audioStream = nullptr;
            stream->discard = AVDISCARD_ALL;
            return false;
        }
        // The audio length in microseconds, or -1: for example 441000 in a 1/44100 time base is 10
        // 000 000 µs.
        m_audioDurationUs =
            stream->duration != AV_NOPTS_VALUE
                ? av().util.av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q)
                : -1;
        m_audioOpen = true;
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        m_subtitleDecoder = std::move(decoder);
        m_subtitleStream = stream;
        break;
    default:
        stream->discard = AVDISCARD_ALL;
        return false;
    }
    return true;
}

bool TPlayback::openAudioDevice() {
    auto fail = [this] {
        const char* error = av().sdl.SDL_GetError();
        m_host.Log(TLogLevel::llError,
                   std::string("SDL_OpenAudio() failed: ") + (error != nullptr ? error : ""));
        return false;
    };
    if (av().sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return fail();
    }
    // Set before the device is opened, so Close quits the subsystem even when opening the device
    // fails.
    m_sdlAudioInit = true;
    const int channels = m_audioDecoder->ch_layout.nb_channels;
    SDL_AudioSpec wanted{};
    wanted.freq = m_audioDecoder->sample_rate;
    wanted.format = AUDIO_S16SYS;
    // Mono stays mono; any other layout asks for stereo, at two bytes per sample.
    wanted.channels = static_cast<Uint8>(channels == 1 ? 1 : 2);
    wanted.silence = 0;
    wanted.samples = 1024;
    wanted.callback = audioCallback;
    wanted.userdata = this;
    // The device may choose another rate; the obtained spec in m_audioSpec, not the wanted one,
    // sets the byte rates below.
    m_audioDevice = av().sdl.SDL_OpenAudioDevice(nullptr, 0, &wanted, &m_audioSpec,
                                                 SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (m_audioDevice == 0) {
        return fail();
    }
    // For example 2 channels at 48000 Hz give 4 bytes per frame and 192000 bytes per second.
    m_frameBytes = 2 * m_audioSpec.channels;
    m_bytesPerSecond = m_frameBytes * m_audioSpec.freq;
    return true;
}

// Full when all queues together pass 15 MiB, or when no open stream wants more: for example audio
// at 400000 bytes and video at 6 packets, with no subtitles, is full.
bool TPlayback::queuesFull() const {
    const std::int64_t total =
        m_videoQueue.Bytes() + m_audioQueue.Bytes() + m_subtitleQueue.Bytes();
    if (total > kMaxQueueBytes) {
        return true;
    }
    const bool audioWants = m_audioOpen && m_audioQueue.Bytes() <= kAudioQueueTarget;
    const bool videoWants = HasVideo() && m_videoQueue.Size() <= kPacketQueueTarget;
    const bool subtitleWants =
        m_subtitleDecoder != nullptr && m_subtitleQueue.Size() <= kPacketQueueTarget;
    return !(audioWants || videoWants || subtitleWants);
}

void TPlayback::readLoop() {
    PacketPtr packet(av().codec.av_packet_alloc());
    bool readPaused = false;
    bool endQueued = false;
    bool errorLogged = false;
    while (!m_abort) {
        // Pause and resume are passed on to the demuxer only when the state changes.
        if (m_paused != readPaused) {
            readPaused = m_paused;
            if (readPaused) {
                av().format.av_read_pause(m_format.get());
            } else {
                av().format.av_read_play(m_format.get());
            }
        }
        bool seek;
        {
            std::lock_guard lock(m_seekMutex);
            seek = m_seekPending;
        }
        // A seek is handled before any further read and clears both once-per-input flags, so end
        // marks and errors are reported again after it.
        if (seek) {
            handleSeek();
            endQueued = false;
            errorLogged = false;
            continue;
        }
        // The end marks go out once per input end, tagged with the current serial; the subtitle
        // queue gets none. The thread then polls until a seek or abort.
        if (m_inputEnded) {
            if (!endQueued) {
                endQueued = true;
                const int serial = m_serial;
                if (HasVideo()) {
                    m_videoQueue.Push({endPacket(), serial});
                }
                if (m_audioOpen) {
                    m_audioQueue.Push({endPacket(), serial});
                }
                wake();
            }
            waitRead(kReadPoll);
            continue;
        }
        if (queuesFull()) {
            waitRead(kReadPoll);
            continue;
        }
        const int result = av().format.av_read_frame(m_format.get(), packet.get());
        // Checked right after the read because an abort makes the read fail, and that failure must
        // not be logged as a read error.
        if (m_abort) {
            break;
        }
        if (result == AVERROR(EAGAIN)) {
            waitRead(kReadPoll);
            continue;
        }
        // Logged once per input end, end of file as info and any other error through ReadFailed.
        if (result < 0) {
            if (!errorLogged && !m_imageSequence) {
                errorLogged = true;
                const std::string name = FromLibraryFileName(m_options.FileName);
                if (result == AVERROR_EOF) {
                    m_host.Log(TLogLevel::llInfo, "reach end of file: " + name);
                } else {
                    m_host.ReadFailed(
                        StrFormat("error #%d while reading file: %s", result, name.c_str()));
                }
            }
            // Whatever was read still plays; the input is over until a seek.
            m_inputEnded = true;
            continue;
        }
        // Each packet carries the serial current when it was read, so anything read before a later
        // seek is known to be stale.
        const int serial = m_serial;
        const int index = packet->stream_index;
        // The data moves into a fresh packet so the read packet can be reused; a packet of a
        // stream that is not open is not queued.
        PacketPtr owned(av().codec.av_packet_alloc());
        av().codec.av_packet_move_ref(owned.get(), packet.get());
        if (HasVideo() && index == m_videoStream->index) {
            m_videoQueue.Push({std::move(owned), serial});
        } else if (m_audioOpen && index == m_audioStream->index) {
            m_audioQueue.Push({std::move(owned), serial});
        } else if (m_subtitleStream != nullptr && index == m_subtitleStream->index) {
            m_subtitleQueue.Push({std::move(owned), serial});
        }
    }
}

// The request is copied and cleared under m_seekMutex; the handled values are kept so seekEarlier
// can repeat this seek further back.
void TPlayback::handleSeek() {
    std::int64_t target;
    std::int64_t hint;
    int flags;
    std::uint64_t request;
    std::int64_t backoff;
    {
        std::lock_guard lock(m_seekMutex);
        target = m_seekTarget;
        hint = m_seekHint;
        flags = m_seekFlags;
        backoff = m_seekBackoff;
        request = m_seekRequested;
        m_seekPending = false;
        m_handledTarget = target;
        m_handledFlags = flags;
        m_handledBackoff = backoff;
    }
    const bool byBytes = (flags & AVSEEK_FLAG_BYTE) != 0;
    // A time seek lands on the key frame at or before the position, so that the decoders can
    // start exactly at the target; never on one after it.
    const std::int64_t position = byBytes ? target : std::max(target - backoff, m_startTimeUs);
    // Byte seeks get a window from the hint: target 5000 with hint 100 allows 4902 upward; with
    // hint -100, up to 5098. A time seek never lands after its position.
    const std::int64_t maximum = byBytes ? (hint < 0 ? target - hint - 2 : INT64_MAX) : position;
    const std::int64_t minimum = std::min(hint > 0 ? target - hint + 2 : INT64_MIN, maximum);
    int result;
    // When backing off reaches the start, a byte seek to offset 0 is used if the format allows
    // byte seeks.
    if (!byBytes && backoff > 0 && position <= m_startTimeUs &&
        (m_format->iformat->flags & AVFMT_NO_BYTE_SEEK) == 0) {
        // Back to the start: the first byte is where the first picture is, whatever the
        // timestamps say.
        result = av().format.av_seek_frame(m_format.get(), -1, 0, AVSEEK_FLAG_BYTE);
    } else {
        result =
            av().format.avformat_seek_file(m_format.get(), -1, minimum, position, maximum, flags);
    }
    // Fallbacks: first the key frame before the position, then the other direction.
    if (result < 0) {
        // A time seek prefers the key frame before the position.
        result = av().format.av_seek_frame(m_format.get(), -1, position,
                                           byBytes ? flags : flags | AVSEEK_FLAG_BACKWARD);
    }
    if (result < 0) {
        result = av().format.av_seek_frame(m_format.get(), -1, position,
                                           byBytes ? flags ^ AVSEEK_FLAG_BACKWARD
                                                   : flags & ~AVSEEK_FLAG_BACKWARD);
    }
    // On failure the request still counts as handled and shown, so SeekSettled becomes true and
    // waiting callers return; queues and pictures stay as they were.
    if (result < 0) {
        m_host.Log(TLogLevel::llError,
                   FromLibraryFileName(m_options.FileName) + ": error while seeking");
        m_seekHandled = request;
        m_seekShown = request;
        wake();
        return;
    }
    m_videoQueue.Flush();
    m_audioQueue.Flush();
    m_subtitleQueue.Flush();
    // The target in seconds, for example 12 500 000 µs gives 12.5; a byte seek has no time target
    // and stores -1.
    m_videoTargetSec = byBytes ? -1.0 : static_cast<double>(target) / AV_TIME_BASE;
    m_audioTargetSec = m_videoTargetSec.load();
    m_inputEnded = false;
    m_videoDrained = false;
    m_audioDrained = false;
    {
        std::lock_guard lock(m_pictMutex);
        // Queued pictures are dropped and the serial is raised under the picture lock, so nothing
        // decoded before the seek is shown; while paused one picture is forced so the landing
        // appears.
        m_pictures.clear();
        m_serialSeek = request;
        m_serial = m_serial + 1;
        m_frameTimerValid = false;
        if (m_paused) {
            m_forceShow = std::max(m_forceShow, 1);
        }
        {
            std::lock_guard clockLock(m_clockMutex);
            m_audioClockValid = false;
            if (!byBytes) {
                // Until the audio callback sets it again, the audio clock reads the target.
                m_audioClock = m_pausedAudioClock = static_cast<double>(target) / AV_TIME_BASE;
            }
        }
        ++m_wakeCount;
    }
    m_pictChanged.notify_all();
    // Published after all state changes; without video there is nothing to show, so the seek
    // counts as shown too.
    m_seekHandled = request;
    if (!HasVideo()) {
        m_seekShown = request;
    }
}

// A newer request replaces a pending one; the back-off restarts at zero and the counter grows so
// SeekSettled waits for this request.
void TPlayback::RequestSeek(std::int64_t target, std::int64_t hint, int flags) {
    {
        std::lock_guard lock(m_seekMutex);
        m_seekPending = true;
        m_seekTarget = target;
        m_seekHint = hint;
        m_seekFlags = flags & 0x0F;
        m_seekBackoff = 0;
        ++m_seekRequested;
    }
    { std::lock_guard lock(m_readMutex); }
    m_readWake.notify_all();
}

// Repeats the last handled seek with a doubled back-off, 1, 2, 4 and then 8 s; it stops at 8 s,
// when the aim reaches the start, or when a newer seek exists.
bool TPlayback::seekEarlier(int serial) {
    {
        std::lock_guard lock(m_seekMutex);
        // A newer request, or the start of the file reached: the landing stands.
        const std::int64_t start = m_startTimeUs;
        if (m_seekPending || m_serial != serial || m_handledTarget - m_handledBackoff <= start ||
            m_handledBackoff >= kMaxSeekBackoffUs) {
            return false;
        }
        m_seekPending = true;
        m_seekTarget = m_handledTarget;
        m_seekHint = 0;
        m_seekFlags = m_handledFlags;
        m_seekBackoff = m_handledBackoff > 0 ? 2 * m_handledBackoff : AV_TIME_BASE;
        ++m_seekRequested;
    }
    { std::lock_guard lock(m_readMutex); }
    m_readWake.notify_all();
    return true;
}

// True only when both the handling and the showing have caught up with the newest request.
bool TPlayback::SeekSettled() const {
    std::uint64_t requested;
    {
        std::lock_guard lock(m_seekMutex);
        requested = m_seekRequested;
    }
    return m_seekHandled.load() >= requested && m_seekShown.load() >= requested;
}

// Pausing freezes the audio clock estimate; resuming shifts the frame timer and shown time by the
// pause length, so a 3 s pause moves both 3 s later and no picture counts as late.
void TPlayback::SetPaused(bool paused) {
    if (m_paused == paused) {
        return;
    }
    {
        std::lock_guard lock(m_pictMutex);
        const double t = now();
        if (paused) {
            m_pausedAt = t;
            std::lock_guard clockLock(m_clockMutex);
            m_pausedAudioClock = m_audioClockValid
                                     ? m_audioClock + std::min(t - m_audioClockAt, m_audioClockSpan)
                                     : m_audioClock;
        } else {
            m_frameTimer += t - m_pausedAt;
            if (m_shownPts >= 0) {
                m_shownAt += t - m_pausedAt;
            }
            std::lock_guard clockLock(m_clockMutex);
            m_audioClockValid = false;
            m_audioClock = m_pausedAudioClock;
        }
        m_paused = paused;
        // Any pause change ends the start-paused state.
        m_pauseAfterFirst = false;
        ++m_wakeCount;
    }
    // The device keeps running and the callback plays silence: pausing it would wait for the
    // callback, which may be waiting for this thread.
    m_pictChanged.notify_all();
}

// Each call while paused forces one more picture; while playing it does nothing.
void TPlayback::Step() {
    {
        std::lock_guard lock(m_pictMutex);
        if (!m_paused) {
            return;
        }
        ++m_forceShow;
        ++m_wakeCount;
    }
    m_pictChanged.notify_all();
}

// Seeks to half a picture before the shown one: shown at 10.0 s lasting 0.04 s gives 9.98 s, or 9
// 980 000 µs.
bool TPlayback::StepBack() {
    double target;
    {
        std::lock_guard lock(m_pictMutex);
        if (!m_paused || m_lastShown.Picture == nullptr || m_durationUs <= 0) {
            return false;
        }
        // Half a picture before the shown one lies inside the picture before it, whichever way
        // its timestamp was rounded.
        const double frame = m_lastShown.Duration > 0 ? m_lastShown.Duration : 0.04;
        target = m_lastShown.Pts - frame / 2;
    }
    const auto targetUs = static_cast<std::int64_t>(std::llround(target * AV_TIME_BASE));
    if (targetUs < m_startTimeUs) {
        return false;
    }
    RequestSeek(targetUs, 0, 0);
    return true;
}

void TPlayback::Redraw() {
    {
        std::lock_guard lock(m_pictMutex);
        m_redraw = true;
        ++m_wakeCount;
    }
    m_pictChanged.notify_all();
}

// Sets the quit flag and wakes every waiter on the picture condition.
void TPlayback::RequestQuit() {
    m_quit = true;
    wake();
}

// The counter changes under the lock, so a waiter testing it cannot miss the change.
void TPlayback::wake() {
    {
        std::lock_guard lock(m_pictMutex);
        ++m_wakeCount;
    }
    m_pictChanged.notify_all();
}

// -1 without a video decoder.
int TPlayback::VideoWidth() const {
    return m_videoDecoder != nullptr ? m_videoDecoder->width : -1;
}

int TPlayback::VideoHeight() const {
    return m_videoDecoder != nullptr ? m_videoDecoder->height : -1;
}

// Seconds on the steady clock; only differences between calls are used.
double TPlayback::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double TPlayback::AudioClock() const {
    std::lock_guard lock(m_clockMutex);
    if (m_paused || !m_audioClockValid) {
        return m_paused ? m_pausedAudioClock : m_audioClock;
    }
    // Between callbacks the device plays on; never run past the data it was given.
    return m_audioClock + std::min(now() - m_audioClockAt, m_audioClockSpan);
}

// Before the first picture this is the start time; while paused, the shown picture's time; else
// that time plus the time since it was shown.
double TPlayback::VideoClock() const {
    std::lock_guard lock(m_pictMutex);
    if (m_shownPts < 0) {
        return static_cast<double>(m_startTimeUs) / AV_TIME_BASE;
    }
    return m_paused ? m_shownPts : m_shownPts + (now() - m_shownAt);
}

} // namespace kestrel
