// One frame back and one frame forward: two buttons, and the keys "," and "." of their window.
#pragma once

#include <QWidget>

class QPushButton;

namespace kestrel {

// The host pauses its player and steps it when asked. The keys work anywhere in the window
// except where text is typed. UI thread only.
class TFrameStepButtons : public QWidget {
    Q_OBJECT
public:
    // The buttons are named prefix + "StepBack" and prefix + "StepForward".
    TFrameStepButtons(const QString& prefix, QWidget* parent);

    // Stepping at all (a source is open), and stepping back (the source can seek exactly).
    void SetStepping(bool forward, bool back);

signals:
    void stepRequested(bool forward);

private:
    QPushButton* m_back;
    QPushButton* m_forward;
};

} // namespace kestrel
