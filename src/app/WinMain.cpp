// The main window.
#include "WinMain.h"

#include "SettingsKeys.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QShowEvent>

namespace kestrel {

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmMain");
    auto* central = new QWidget(this);
    auto* layout = new QFormLayout(central);
    edDirectory = new QLineEdit(central);
    edDirectory->setObjectName("edDirectory");
    edDirectory->setReadOnly(true);
    layout->addRow(tr("Output Folder:"), edDirectory);
    setCentralWidget(central);
    FormCreate();
}

TfrmMain::~TfrmMain() {
    SetGlobalObject(nullptr);
}

void TfrmMain::FormCreate() {
    m_global = std::make_unique<TGlobalObject>();
    SetGlobalObject(m_global.get());
    QApplication::setApplicationName(QString::fromStdString(m_global->ProductName()));
    if (!m_global->InstallDefaultSettings()) {
        QMessageBox::warning(this, tr("Warning"),
                             QString::fromStdString("Unable to write to " +
                                                    m_global->SettingsFile()));
    }
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmMain::FormShow() {
    resize(786, 486);
    try {
        const std::string outputDir = m_global->ReadWritableFolder(settings::kOutPutDir);
        m_global->ReadWritableFolder(settings::kSnapOutPutDir);
        edDirectory->setText(QString::fromStdString(outputDir));
    } catch (const std::exception& error) {
        QMessageBox::warning(this, QApplication::applicationName(),
                             QString::fromStdString(error.what()));
    }
    m_global->SetProductVersion(TGlobalObject::GetVersionText());
    setWindowTitle(QString::fromStdString(m_global->ProductName() + m_global->ProductVersion()));
}

} // namespace kestrel
