// The "vhook" frame-hook libraries of a task, applied to every decoded picture.
#include "FrameHookChain.h"

#include <dlfcn.h>
#include <map>
#include <mutex>

namespace kestrel {
namespace {

// Libraries stay loaded for the rest of the process, so a task never unloads code that another
// task's hook still runs.
void* loadOnce(const std::string& name) {
    // Function-local statics shared by every chain of every task. The lock makes concurrent Add
    // calls on different task threads agree on one handle per name. A failed dlopen is not
    // recorded, so a later call with the same name tries again.
    static std::mutex mutex;
    static std::map<std::string, void*> modules;
    std::lock_guard lock(mutex);
    if (auto found = modules.find(name); found != modules.end()) {
        return found->second;
    }
    // RTLD_NOW resolves every symbol at load, so an unresolvable library fails here rather than
    // during a conversion. RTLD_LOCAL keeps each library's symbols private, so several hook
    // libraries can all export Configure, Process and Release.
    void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) {
        modules[name] = handle;
    }
    return handle;
}

} // namespace

// Only entries whose Configure succeeded are stored, so Release is called once for each context
// that was set up, and never for a refused one.
TFrameHookChain::~TFrameHookChain() {
    for (const TEntry& entry : m_entries) {
        entry.release(entry.context);
    }
}

bool TFrameHookChain::Add(const std::vector<std::string>& words) {
    if (words.empty()) {
        return false;
    }
    void* module = loadOnce(words[0]);
    if (module == nullptr) {
        return false;
    }
    const auto configure = reinterpret_cast<KestrelHookConfigure>(::dlsym(module, "Configure"));
    TEntry entry;
    entry.process = reinterpret_cast<KestrelHookProcess>(::dlsym(module, "Process"));
    entry.release = reinterpret_cast<KestrelHookRelease>(::dlsym(module, "Release"));
    // Checked before Configure, so a library that lacks an entry point gets no context to release.
    // It still stays loaded.
    if (configure == nullptr || entry.process == nullptr || entry.release == nullptr) {
        return false;
    }
    // Configure takes mutable char pointers, so it gets copies of the words, which live until Add
    // returns.
    std::vector<std::string> copies = words;
    std::vector<char*> argv;
    for (std::string& word : copies) {
        argv.push_back(word.data());
    }
    // A nonzero result is a refusal: the entry is dropped without Release.
    if (configure(&entry.context, static_cast<int>(argv.size()), argv.data()) != 0) {
        return false;
    }
    m_entries.push_back(entry);
    return true;
}

// Runs the entries in the order they were added, all on the same frame planes.
void TFrameHookChain::Process(AVFrame* frame, std::int64_t ptsUs) const {
    for (const TEntry& entry : m_entries) {
        entry.process(entry.context, frame->data, frame->linesize, frame->format, frame->width,
                      frame->height, ptsUs);
    }
}

} // namespace kestrel
