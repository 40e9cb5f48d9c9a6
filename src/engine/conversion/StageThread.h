// The end of a stage's own thread: joined, and what ended it raised once on the joining thread.
#pragma once

#include <exception>
#include <thread>

namespace kestrel {

inline void JoinStage(std::thread& thread, std::exception_ptr& failure) {
    if (thread.joinable()) {
        thread.join();
    }
    if (failure) {
        std::exception_ptr raised = failure;
        failure = nullptr;
        std::rethrow_exception(raised);
    }
}

} // namespace kestrel
