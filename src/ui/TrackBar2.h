// A track bar with two thumbs for a range of whole values, such as a layer's time window.
#pragma once

#include <QWidget>

namespace kestrel {

// The thumbs keep Lower < Upper while the range allows it (a maximum of 0 leaves both at 0).
// UI thread only.
class TTrackBar2 : public QWidget {
    Q_OBJECT

public:
    explicit TTrackBar2(QWidget* parent = nullptr);

    int Maximum() const { return m_maximum; }
    void SetMaximum(int maximum);
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    // A lower value at or above the upper thumb becomes Upper - 1; both stay within 0..Maximum.
    void SetLower(int value);
    // An upper value at or below the lower thumb becomes Lower + 1.
    void SetUpper(int value);
    QSize sizeHint() const override;

signals:
    void Changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int valueAt(int x) const;
    int positionOf(int value) const;

    int m_maximum = 0;
    int m_lower = 0;
    int m_upper = 0;
    int m_dragged = 0; // 0 none, 1 lower, 2 upper
};

} // namespace kestrel
