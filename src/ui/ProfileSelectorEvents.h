// The mouse rules of a profile selector (memo, drop-down button and list), shared by the main
// window and the settings dialog, which both filter their children's events through it.
#pragma once

#include <functional>

class QEvent;
class QObject;
class QWidget;

namespace kestrel {

struct TProfileSelectorParts {
    QWidget* List = nullptr;
    QWidget* Memo = nullptr;
    QWidget* DropButton = nullptr;
    std::function<void()> HideList;
    std::function<void()> MemoClick;
    std::function<void()> MemoDoubleClick;
    // Alt+Down, F4 or Space on the memo.
    std::function<void()> OpenList;
};

// Closes the list when the application loses the focus or the left button goes down anywhere
// outside the selector, keeps the drop-down button on the memo's right end and turns clicks and
// the opening keys on the memo into its handlers. True when the event is used up.
bool FilterProfileSelectorEvent(const TProfileSelectorParts& parts, QObject* watched,
                                QEvent* event);

} // namespace kestrel
