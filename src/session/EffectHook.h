// The custom hook of a batch: each task's effect plan applied to its frames.
#pragma once

#include "FileBatch.h"
#include "engine/component/EngineTypes.h"

#include <memory>
#include <mutex>
#include <vector>

namespace kestrel {

// SetTasks runs on the UI thread before the queue starts; Apply on the engine's workers. The
// plans are immutable, so a worker only copies its pointer under m_mutex (a leaf) and draws
// with no lock held.
class TEffectHook {
public:
    void SetTasks(const std::vector<TBatchTask>& tasks);
    void Apply(THookInfo& info) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<const TEffectPlan>> m_plans; // entry k: engine task k
};

} // namespace kestrel
