// What the player tests share: a surface that keeps every picture, a recorder of the player's
// events, and pixel access to the pictures.
#pragma once

#include "player/MediaPlayer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrel::test {

// Generous bounds: they only catch hangs.
inline constexpr auto kHang = std::chrono::seconds(30);

// Keeps every picture handed to Present, in arrival order, and wakes any thread blocked in WaitFor
// each time one arrives. Size always reports the width and height given to the constructor,
// 320x240 by default.
class TRecordingSurface : public IVideoSurface {
public:
    explicit TRecordingSurface(int width = 320, int height = 240)
        : m_width(width), m_height(height) {}

    // The push happens under the lock, but the notify comes after the lock is released, so a woken
    // waiter can take the mutex at once to re-check its predicate.
    void Present(TVideoPicturePtr picture) override {
        {
            std::lock_guard lock(m_mutex);
            m_pictures.push_back(std::move(picture));
        }
        m_changed.notify_all();
    }
    TSurfaceSize Size() const override { return {m_width, m_height}; }

    // Returns a copy of the vector of picture pointers, so a caller can look through it without
    // holding the mutex while Present keeps appending.
    std::vector<TVideoPicturePtr> Pictures() const {
        std::lock_guard lock(m_mutex);
        return m_pictures;
    }
    std::size_t Count() const {
        std::lock_guard lock(m_mutex);
        return m_pictures.size();
    }
    // The predicate runs with m_mutex held and sees the live vector, so it must not call Pictures
    // or Count, which would lock the same non-recursive mutex again. Returns false only when kHang
    // passes before the predicate holds.
    bool WaitFor(const std::function<bool(const std::vector<TVideoPicturePtr>&)>& done) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kHang, [&] { return done(m_pictures); });
    }
    bool WaitForCount(std::size_t count) {
        // Capturing count by reference is fine because the wait finishes before this call returns.
        // For example, WaitForCount(3) returns once a third picture has been presented.
        return WaitFor([&](const auto& pictures) { return pictures.size() >= count; });
    }

private:
    int m_width;
    int m_height;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<TVideoPicturePtr> m_pictures;
};

// Records the events of a player, with the thread each ran on.
class TEventRecorder {
public:
    // Each callback captures this, so the recorder must outlive any callback the player can still
    // make. The file-open callback sends a 320x240 screen back through the reference parameters
    // and notifies no waiters, so only positions and states can end a wait.
    void Attach(TMediaPlayer& player) {
        player.SetOnFileOpen([this](TMediaPlayer&, std::int64_t duration, int width, int height,
                                    int& screenWidth, int& screenHeight) {
            std::lock_guard lock(m_mutex);
            Duration = duration;
            FrameWidth = width;
            FrameHeight = height;
            screenWidth = 320;
            screenHeight = 240;
            Threads.push_back(std::this_thread::get_id());
        });
        player.SetOnPosition([this](TMediaPlayer&, std::int64_t position) {
            {
                std::lock_guard lock(m_mutex);
                Positions.push_back(position);
                Threads.push_back(std::this_thread::get_id());
            }
            m_changed.notify_all();
        });
        player.SetOnState([this](TMediaPlayer&, TPlayState state) {
            {
                std::lock_guard lock(m_mutex);
                States.push_back(state);
                Threads.push_back(std::this_thread::get_id());
            }
            m_changed.notify_all();
        });
    }

    // Occurrences are counted over the whole history, not from the call. For example,
    // WaitState(state, 2) returns at once if that state was already recorded twice.
    bool WaitState(TPlayState state, std::size_t occurrences = 1) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kHang, [&] { return countLocked(state) >= occurrences; });
    }
    std::size_t Count(TPlayState state) {
        std::lock_guard lock(m_mutex);
        return countLocked(state);
    }
    std::vector<TPlayState> StatesSeen() {
        std::lock_guard lock(m_mutex);
        return States;
    }
    std::vector<std::int64_t> PositionsSeen() {
        std::lock_guard lock(m_mutex);
        return Positions;
    }

    // These fields are written under m_mutex from whichever thread runs the callbacks, so read
    // them directly only once the player can no longer call back. Duration stays -2 until the
    // file-open callback has run.
    std::int64_t Duration = -2;
    int FrameWidth = 0;
    int FrameHeight = 0;
    std::vector<TPlayState> States;
    std::vector<std::int64_t> Positions;
    std::vector<std::thread::id> Threads;

private:
    // The caller must already hold m_mutex; WaitState's predicate and Count both call this with it
    // locked.
    std::size_t countLocked(TPlayState state) const {
        std::size_t count = 0;
        for (TPlayState seen : States) {
            count += seen == state ? 1 : 0;
        }
        return count;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
};

struct TYuv {
    int y;
    int u;
    int v;
};

// A pixel of a 4:2:0 picture.
inline TYuv PixelAt(const AVFrame& frame, int x, int y) {
    // The two chroma planes are halved in both directions. For example, pixel (5,3) reads luma at
    // column 5 of row 3 and both chroma samples at column 2 of row 1. Nothing here checks the
    // bounds.
    return {frame.data[0][y * frame.linesize[0] + x],
            frame.data[1][(y / 2) * frame.linesize[1] + x / 2],
            frame.data[2][(y / 2) * frame.linesize[2] + x / 2]};
}

// The mean luma of a rectangle of a picture.
inline double MeanLuma(const AVFrame& frame, int left, int top, int width, int height) {
    double sum = 0;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            sum += frame.data[0][y * frame.linesize[0] + x];
        }
    }
    // An empty rectangle divides 0 by 0, which gives NaN rather than zero.
    return sum / (static_cast<double>(width) * height);
}

} // namespace kestrel::test
