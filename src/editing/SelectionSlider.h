// A seek bar that also shows a marked part of its range.
#pragma once

#include "ui/SeekSlider.h"

namespace kestrel {

// Horizontal; the selection is drawn as a band along the groove. UI thread only.
class TSelectionSlider : public TSeekSlider {
    Q_OBJECT
public:
    explicit TSelectionSlider(QWidget* parent = nullptr);

    void SetSelection(int start, int end);
    void ClearSelection() { SetSelection(0, 0); }
    int SelStart() const { return m_selStart; }
    int SelEnd() const { return m_selEnd; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_selStart = 0;
    int m_selEnd = 0;
};

} // namespace kestrel
