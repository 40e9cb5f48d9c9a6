// The source list: one row per source, each row owning its record, with check boxes drawn in
// the program's own row style.
#pragma once

#include "common/SourceRecord.h"

#include <QColor>
#include <QStringList>
#include <QTreeWidget>

namespace kestrel {

// The columns of a file row.
enum TFileColumn { kColSource, kColLength, kColTrimmed, kColDestination, kColProgress };

// UI thread only. Records live in the rows, so removing a row can never leave another row with
// a stale record.
class TSourceList : public QTreeWidget {
    Q_OBJECT

public:
    explicit TSourceList(QWidget* parent = nullptr);

    // Appends a checked row for the record; the caption is the source path.
    void AddRow(const TlvFilesRecord& record, const QString& caption, const QStringList& texts);
    int RowCount() const { return topLevelItemCount(); }
    int SelectedRow() const;
    void SelectRow(int row);
    TlvFilesRecord& Record(int row);
    const TlvFilesRecord& Record(int row) const;
    QString Caption(int row) const;
    bool Checked(int row) const;
    void SetChecked(int row, bool checked);
    QString Text(int row, int column) const;
    // "Progress" is the last column of file rows and of DVD title rows alike.
    int ProgressColumn() const { return columnCount() - 1; }
    void SetText(int row, int column, const QString& text, const QString& toolTip = {});
    void RemoveRow(int row);
    void SetOddRowTint(const QColor& tint);

signals:
    // Local files dropped onto the list, in the order given.
    void filesDropped(const QStringList& paths);
    void deletePressed();
    void checksChanged();
    // A double click on a row (off its check box), or Return or Enter with a row selected.
    void rowActivated(int row);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Whether a point of the viewport lies on its row's check box.
    bool onCheckBox(const QModelIndex& index, QPointF point) const;

    QColor m_tint{0xE2, 0xE6, 0xF6};
};

} // namespace kestrel
