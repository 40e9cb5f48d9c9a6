/*
 * Holds the shared failure record, the per-item error policy, node dispatch and port sending.
 * Through TPort::Send an item goes either straight into the target's Handle on this thread or, for
 * a queued port, as an owned copy into the worker's queue. Guarded wraps work so that one item's
 * failure is logged and skipped unless it must end the run.
 */
#include "Node.h"

#include "Worker.h"
#include "common/TextUtil.h"
#include "engine/media/EngineException.h"

#include <cassert>

namespace kestrel {

void TFailures::Record(std::exception_ptr failure) {
    {
        // The first failure wins and later ones are dropped; the handler runs after the lock is
        // released.
        std::lock_guard lock(m_mutex);
        if (m_first) {
            return;
        }
        m_first = std::move(failure);
        m_any = true;
    }
    if (m_onFirst) {
        m_onFirst();
    }
}

void TFailures::RaiseFirst() {
    std::exception_ptr first;
    {
        std::lock_guard lock(m_mutex);
        // Copied under the lock and rethrown outside it.
        first = m_first;
    }
    if (first) {
        std::rethrow_exception(first);
    }
}

void TNodeContext::Log(TLogLevel level, const std::string& text) const {
    TEngineLogger::GlobalLogger().Log(Task.LogSender(), level, text);
}

void TNodeContext::ItemFailed(const TItem& item, const std::exception& error) const {
    const std::string message =
        StrFormat("Error while decoding stream #%d.%d (%s)", item.SourceFile,
                  item.Source != nullptr ? item.Source->index : 0, error.what());
    if (Settings.ExitOnError) {
        throw EngineException(message);
    }
    if (Settings.Verbose >= 0) {
        Log(TLogLevel::llVerbose, message);
    }
}

void TNode::Handle(TItem& item) {
#ifndef NDEBUG
    // The first thread to handle the node claims it, and any other thread afterwards trips the
    // assert.
    std::thread::id expected{};
    const std::thread::id self = std::this_thread::get_id();
    if (!m_thread.compare_exchange_strong(expected, self)) {
        assert(expected == self && "a node is run by one thread only");
    }
#endif
    receive(item);
}

void Dispatch(TNode& node, TItem& item, const TNodeContext& context) {
    Guarded(item, context, [&] { node.Handle(item); });
}

void Guarded(TItem& item, const TNodeContext& context, const std::function<void()>& work) {
    try {
        work();
    } catch (const OutputWriteError&) {
        throw;
    } catch (const EngineException& error) {
        // Draining at the end has no next packet to go on with.
        if (item.Kind == TItemKind::End) {
            throw;
        }
        // Exceptions other than EngineException pass through uncaught.
        context.ItemFailed(item, error);
    }
}

void TPort::Send(TItem& item) const {
    if (m_queue == nullptr) {
        m_target->Handle(item);
        return;
    }
    // Push gets an owned copy, so the sender may reuse its packet or frame once Send returns; a
    // refusal unwinds with TRefused.
    if (!m_queue->Push(*m_target, item.Owned())) {
        throw TRefused{};
    }
}

} // namespace kestrel
