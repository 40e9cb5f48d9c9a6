// The output folder chooser: a folder tree, OK and Cancel.
#include "directory.h"

#include "common/OpticalMedia.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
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
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setRootPath(QDir::rootPath());
    stview_selectdir = new QTreeView(this);
    stview_selectdir->setObjectName(QStringLiteral("stview_selectdir"));
    stview_selectdir->setModel(m_model);
    stview_selectdir->setRootIndex(m_model->index(QDir::rootPath()));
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
    connect(stview_selectdir, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { btnOk->setEnabled(index.isValid()); });
}

void TfmDirectory::SelectFolder(const QString& path) {
    const QModelIndex index = m_model->index(path);
    stview_selectdir->setCurrentIndex(index);
    stview_selectdir->scrollTo(index);
    btnOk->setEnabled(index.isValid());
}

void TfmDirectory::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    resize(322, 351);
    m_result.clear();
    SelectFolder(QDir::homePath());
}

void TfmDirectory::btnOkClick() {
    const QString path = m_model->filePath(stview_selectdir->currentIndex());
    if (IsOnOpticalMedia(path.toStdString())) {
        m_result.clear();
        m_messages.Show("Output folder cannot be located in CD-ROM.Please select another folder.",
                        QApplication::applicationName().toStdString(), TMessageButtons::Ok,
                        TMessageIcon::Information);
        return;
    }
    m_result = path;
    accept();
}

void TfmDirectory::btnCancelClick() {
    m_result.clear();
    reject();
}

} // namespace kestrel
