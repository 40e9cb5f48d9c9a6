// The pop-up list of the profile selector: categories with expander and icon, profile rows.
#pragma once

#include "profiles/ProfileListModel.h"

#include <QWidget>

namespace kestrel {

// Draws the model's rows (20 pixels each) and reports presses with the row and the x within
// it. UI thread only.
class TProfileListBox : public QWidget {
    Q_OBJECT

public:
    explicit TProfileListBox(TProfileListModel& model, QWidget* parent = nullptr);

    // The row under a point of the widget, or -1 below the last row.
    int rowAt(QPoint point) const;

signals:
    void rowPressed(int row, int x);
    void rowDoubleClicked(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void paintCategoryIcon(QPainter& painter, int category, QRect area) const;

    TProfileListModel& m_model;
    int m_firstVisible = 0; // scrolled rows
};

} // namespace kestrel
