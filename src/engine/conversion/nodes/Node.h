// The nodes of a conversion's graph and the ports between them. A node does one stage's work
// on the items it is handed and hands its results to its ports; it never knows which thread
// runs it or where its ports lead.
#pragma once

#include "Item.h"
#include "engine/conversion/ConversionTask.h"
#include "engine/media/EngineLogger.h"
#include "engine/options/TranscoderSettings.h"

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrel {

class TWorker;

// Thrown on a thread whose hand-over was refused because the run is being stopped by a failure
// elsewhere: it unwinds that thread without being a failure of its own.
struct TRefused {};

// The first failure of any thread of a conversion, raised once by the scheduler.
class TFailures {
public:
    // Keeps the failure when it is the first and then calls the handler set, with no lock held.
    void Record(std::exception_ptr failure);
    bool Any() const { return m_any.load(); }
    // Raises the first failure, if there was one.
    void RaiseFirst();
    void SetOnFirst(std::function<void()> onFirst) { m_onFirst = std::move(onFirst); }

private:
    std::mutex m_mutex; // a leaf
    std::exception_ptr m_first;
    std::atomic<bool> m_any{false};
    std::function<void()> m_onFirst;
};

// What every node of one conversion shares.
struct TNodeContext {
    IConversionTask& Task;
    const TPendingSettings& Settings;
    std::int64_t StartTime = 0; // output start, microseconds

    void Log(TLogLevel level, const std::string& text) const;
    // The processing of one packet or picture failed: raised with the exit-on-error option,
    // else logged, and the conversion goes on with the next.
    void ItemFailed(const TItem& item, const std::exception& error) const;
};

class TNode {
public:
    explicit TNode(std::string name) : m_name(std::move(name)) {}
    TNode(const TNode&) = delete;
    TNode& operator=(const TNode&) = delete;
    virtual ~TNode() = default;

    const std::string& Name() const { return m_name; }
    // Does the node's work on one item. A debug build checks that one thread alone runs it.
    void Handle(TItem& item);

protected:
    virtual void receive(TItem& item) = 0;

private:
    std::string m_name;
#ifndef NDEBUG
    std::atomic<std::thread::id> m_thread{};
#endif
};

// Runs work on the item, ending the run only when one packet's failure must: a write that
// failed, the end of a stream, or any failure with the exit-on-error option.
void Guarded(TItem& item, const TNodeContext& context, const std::function<void()>& work);
// Runs the item through its node, guarded.
void Dispatch(TNode& node, TItem& item, const TNodeContext& context);

// An edge's sending end: a direct port runs the next node on the sender's thread, a queued
// port hands the item to the queue of the next node's thread.
class TPort {
public:
    TPort(TNode& target, TWorker* queue) : m_target(&target), m_queue(queue) {}
    // Direct: the target's failures reach the sender. Queued: raises TRefused when the run is
    // being stopped.
    void Send(TItem& item) const;
    const TNode& Target() const { return *m_target; }

private:
    TNode* m_target;
    TWorker* m_queue; // null: direct
};

// Sends the item to every port in turn.
inline void SendAll(const std::vector<TPort>& ports, TItem& item) {
    for (const TPort& port : ports) {
        port.Send(item);
    }
}

} // namespace kestrel
