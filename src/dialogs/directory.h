// The output folder chooser: a folder tree, OK and Cancel.
#pragma once

#include "common/MessageBoxes.h"

#include <QDialog>

class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace kestrel {

// Created on first use and kept; shown modally. Folders on optical discs are refused.
class TfmDirectory : public QDialog {
    Q_OBJECT

public:
    TfmDirectory(IMessageBoxes& messages, QWidget* parent = nullptr);

    // The chosen folder, empty after Cancel, a refused choice or OK with nothing selected.
    const QString& Result() const { return m_result; }
    // Where the next showing starts: that folder selected and in view (else the nearest
    // folder above it that exists, in view but not selected; else the home folder).
    void SetStartFolder(const QString& path);
    // Selects a folder now and keeps it in view while the tree fills in around it.
    void SelectFolder(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnOkClick();
    void btnCancelClick();
    // The folder the user sees chosen, empty when no row is selected.
    QString chosenFolder() const;
    void keepInView();
    void updateOk();

    IMessageBoxes& m_messages;
    QFileSystemModel* m_model;
    QTreeView* stview_selectdir;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QString m_result;
    QString m_start;
    QString m_inView; // the folder kept in view until the user takes over
};

} // namespace kestrel
