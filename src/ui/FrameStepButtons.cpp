// One frame back and one frame forward: two buttons, and the keys "," and "." of their window.
#include "FrameStepButtons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>

namespace kestrel {

// The two shortcuts are children of `parent`, not of this widget, so "," and "." act anywhere in
// that window; `parent` is used as the shortcuts' owner as well as this widget's.
TFrameStepButtons::TFrameStepButtons(const QString& prefix, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_back = new QPushButton(QStringLiteral("|<"), this);
    m_back->setObjectName(prefix + QStringLiteral("StepBack"));
    m_back->setToolTip(tr("one frame back (,)"));
    m_back->setAccessibleName(tr("One frame back"));
    m_forward = new QPushButton(QStringLiteral(">|"), this);
    m_forward->setObjectName(prefix + QStringLiteral("StepForward"));
    m_forward->setToolTip(tr("one frame forward (.)"));
    m_forward->setAccessibleName(tr("One frame forward"));
    // With no focus policy a click leaves the keyboard focus where it was. Both buttons get the
    // same width, the advance of "|<|" plus 16 pixels, so the wider glyph pair never changes the
    // layout.
    for (QPushButton* button : {m_back, m_forward}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("|<|")) + 16);
        layout->addWidget(button);
    }
    connect(m_back, &QPushButton::clicked, this, [this] { emit stepRequested(false); });
    connect(m_forward, &QPushButton::clicked, this, [this] { emit stepRequested(true); });
    // A line edit with the focus takes the keys as text before a window shortcut sees them.
    auto* back = new QShortcut(QKeySequence(Qt::Key_Comma), parent);
    auto* forward = new QShortcut(QKeySequence(Qt::Key_Period), parent);
    connect(back, &QShortcut::activated, this, [this] {
        // A shortcut fires whatever the button's state, so the lambda checks it: a disabled button
        // or a hidden control must not step.
        if (m_back->isEnabled() && isVisible()) {
            emit stepRequested(false);
        }
    });
    connect(forward, &QShortcut::activated, this, [this] {
        if (m_forward->isEnabled() && isVisible()) {
            emit stepRequested(true);
        }
    });
    // Starts with both disabled until the host reports an open source.
    SetStepping(false, false);
}

void TFrameStepButtons::SetStepping(bool forward, bool back) {
    m_forward->setEnabled(forward);
    // Back needs both flags: SetStepping(false, true) still leaves back disabled.
    m_back->setEnabled(forward && back);
}

} // namespace kestrel
