// The window a task shows its pictures in while converting, provided by the application.
#include "PreviewWindow.h"

#include <mutex>

namespace kestrel {
namespace {

std::mutex g_factoryMutex;
TPreviewWindowFactory g_factory;

} // namespace

void SetPreviewWindowFactory(TPreviewWindowFactory factory) {
    std::lock_guard lock(g_factoryMutex);
    g_factory = std::move(factory);
}

std::unique_ptr<IPreviewWindow> CreatePreviewWindow() {
    std::lock_guard lock(g_factoryMutex);
    return g_factory ? g_factory() : nullptr;
}

} // namespace kestrel
