// The output folder chooser: a folder tree, OK and Cancel.
#include "directory.h"

#include "common/OpticalMedia.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace kestrel {

TfmDirectory::TfmDirectory(IMessageBoxes& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages) {
    setObjectName(QStringLiteral("fmDirectory"));
    setWindowTitle(tr("Brows"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Please select an output directory:"), this));

    m_model = new QFileSystemModel(this);
    // Only folders are listed, without "." and "..". setRootPath starts reading the file system
    // from the root.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setRootPath(QDir::rootPath());
    stview_selectdir = new QTreeView(this);
    stview_selectdir->setObjectName(QStringLiteral("stview_selectdir"));
    // A tree takes no name from a label: it gets one of its own.
    stview_selectdir->setAccessibleName(tr("Folders"));
    stview_selectdir->setModel(m_model);
    stview_selectdir->setRootIndex(m_model->index(QDir::rootPath()));
    // Only the name column stays; the size, type and date columns of the model are hidden.
    for (int column = 1; column < m_model->columnCount(); ++column) {
        stview_selectdir->hideColumn(column);
    }
    stview_selectdir->header()->hide();
    layout->addWidget(stview_selectdir, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(tr("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TfmDirectory::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfmDirectory::btnCancelClick);
    connect(stview_selectdir->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfmDirectory::updateOk);
    // Folders are read in the background: rows appear above the chosen one after it was
    // scrolled to, until the user moves the tree himself.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, &TfmDirectory::keepInView);
    // Moving the current row anywhere other than the followed folder stops the following.
    connect(stview_selectdir->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (m_model->filePath(current) != m_inView) {
                    m_inView.clear();
                }
            });
    connect(stview_selectdir, &QTreeView::pressed, this, [this] { m_inView.clear(); });
    connect(stview_selectdir->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { m_inView.clear(); });
}

// Only stored; it is used by the next showEvent.
void TfmDirectory::SetStartFolder(const QString& path) {
    m_start = path;
}

// Example: "/a/b/c" where only "/a" exists walks up to "/a". That folder becomes current but not
// selected, so OK stays disabled. An empty path selects the home folder.
void TfmDirectory::SelectFolder(const QString& path) {
    QString folder = QDir::cleanPath(QDir(path).absolutePath());
    const bool exists = !path.isEmpty() && QFileInfo(folder).isDir();
    if (!exists) {
        // The nearest folder above that still exists is shown, but not chosen for the user.
        while (!folder.isEmpty() && folder != QDir::rootPath() && !QFileInfo(folder).isDir()) {
            folder = QFileInfo(folder).absolutePath();
        }
    }
    // The index may be invalid while the model hasn't loaded that folder. keepInView then does
    // nothing until directoryLoaded calls it again.
    const QModelIndex index = m_model->index(path.isEmpty() ? QDir::homePath() : folder);
    // Cleared first, so a folder chosen in an earlier showing does not stay selected.
    stview_selectdir->clearSelection();
    if (exists || path.isEmpty()) {
        stview_selectdir->setCurrentIndex(index);
    } else {
        stview_selectdir->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    m_inView = m_model->filePath(index);
    keepInView();
    updateOk();
}

void TfmDirectory::keepInView() {
    if (m_inView.isEmpty()) {
        return;
    }
    const QModelIndex index = m_model->index(m_inView);
    if (!index.isValid()) {
        return;
    }
    // Every ancestor is expanded, or scrollTo would have no visible row to centre.
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent()) {
        stview_selectdir->expand(above);
    }
    stview_selectdir->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TfmDirectory::updateOk() {
    btnOk->setEnabled(!chosenFolder().isEmpty());
}

// The first selected row's path; empty when nothing is selected, which is what disables OK.
QString TfmDirectory::chosenFolder() const {
    const QModelIndexList rows = stview_selectdir->selectionModel()->selectedRows();
    return rows.isEmpty() ? QString() : m_model->filePath(rows.front());
}

void TfmDirectory::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing restarts at 322 by 351 with no result, so an earlier answer can't be read as
    // this one.
    resize(322, 351);
    m_result.clear();
    SelectFolder(m_start);
    // Once the tree has its size, the centring holds.
    QTimer::singleShot(0, this, &TfmDirectory::keepInView);
}

void TfmDirectory::btnOkClick() {
    const QString path = chosenFolder();
    if (path.isEmpty()) {
        return; // nothing chosen: OK is disabled, and the folder stays as it was
    }
    // A folder on optical media is refused with a message, and the dialog stays open with no
    // result.
    if (IsOnOpticalMedia(path.toStdString())) {
        m_result.clear();
        m_messages.Show(
            tr("Output folder cannot be located in CD-ROM.Please select another folder.")
                .toStdString(),
            QApplication::applicationName().toStdString(), TMessageButtons::Ok,
            TMessageIcon::Information);
        return;
    }
    m_result = path;
    accept();
}

// A cancelled dialog leaves an empty result.
void TfmDirectory::btnCancelClick() {
    m_result.clear();
    reject();
}

} // namespace kestrel
