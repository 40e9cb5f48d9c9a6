// The window a task shows its pictures in while converting, provided by the application.
#pragma once

#include "common/Picture.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace kestrel {

// Called on the main thread only.
class IPreviewWindow {
public:
    virtual ~IPreviewWindow() = default;
    // Shows the picture with its time; false once the user has closed the window.
    virtual bool ShowPicture(const TBgrPicture& picture, int frameNumber, std::int64_t ptsUs) = 0;
};

using TPreviewWindowFactory = std::function<std::unique_ptr<IPreviewWindow>()>;

// Set once at start-up by a program with windows; without it the preview flag shows nothing.
void SetPreviewWindowFactory(TPreviewWindowFactory factory);
std::unique_ptr<IPreviewWindow> CreatePreviewWindow();

} // namespace kestrel
