// The pop-up list of the profile selector: categories with expander and icon, profile rows.
#pragma once

#include "profiles/ProfileListModel.h"

#include <QWidget>

#include <set>

class QScrollBar;

namespace kestrel {

// Draws the model's rows (20 pixels each) and reports presses with the row and the x within
// it. Rows that do not fit scroll, with the wheel or the bar at the right; the selected row is
// brought into view when the list shows and when the keys move it. Keys: Up, Down, Page Up,
// Page Down, Home and End move the selection; Return picks a profile or toggles a category,
// Right and Left expand and collapse one; Escape, F4 and Alt+Up close the list. UI thread only.
class TProfileListBox : public QWidget {
    Q_OBJECT

public:
    explicit TProfileListBox(TProfileListModel& model, QWidget* parent = nullptr);

    // The row under a point of the widget, or -1 below the last row.
    int rowAt(QPoint point) const;
    // After the rows or the size changed: scroll range, selected row in view, repaint.
    void Refresh();
    int FirstVisibleRow() const { return m_firstVisible; }
    // Profiles that cannot convert with the installed libraries: drawn grey and marked.
    void SetUnavailable(std::set<int> codes);

signals:
    void rowPressed(int row, int x);
    void rowDoubleClicked(int row);
    // Escape, F4 or Alt+Up.
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintCategoryIcon(QPainter& painter, int category, QRect area) const;
    int visibleRows() const;
    int rowCount() const;
    void scrollTo(int first);
    void ensureVisible(int row);
    void moveSelection(int row);
    // The rows' width: the bar, when shown, takes the right end.
    int rowsWidth() const;

    TProfileListModel& m_model;
    int m_firstVisible = 0; // scrolled rows
    std::set<int> m_unavailable;
    QScrollBar* m_bar;
};

} // namespace kestrel
