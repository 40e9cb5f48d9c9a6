// The custom hook of a batch: each task's effect plan applied to its frames.
#include "EffectHook.h"

namespace kestrel {

void TEffectHook::SetTasks(const std::vector<TBatchTask>& tasks) {
    std::vector<std::shared_ptr<const TEffectPlan>> plans;
    plans.reserve(tasks.size());
    for (const TBatchTask& task : tasks) {
        plans.push_back(task.Plan);
    }
    std::lock_guard lock(m_mutex);
    m_plans = std::move(plans);
}

void TEffectHook::Apply(THookInfo& info) const {
    std::shared_ptr<const TEffectPlan> plan;
    {
        std::lock_guard lock(m_mutex);
        if (info.TaskIndex >= 0 && static_cast<std::size_t>(info.TaskIndex) < m_plans.size()) {
            plan = m_plans[static_cast<std::size_t>(info.TaskIndex)];
        }
    }
    if (!plan || info.Bitmap == nullptr) {
        // Nothing to draw: spare the conversion back and the later calls.
        info.Update = false;
        info.StopHook = true;
        return;
    }
    // The engine holds the picture's canvas lock around the call.
    plan->Apply(*info.Bitmap, info.PTS);
}

} // namespace kestrel
