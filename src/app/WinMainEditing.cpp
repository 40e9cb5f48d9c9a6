// The main window's editing commands: the crop and trim dialogs for the selected row.
#include "WinMain.h"

#include "editing/WinCrop.h"
#include "editing/WinTrim.h"
#include "ui/SourceList.h"

namespace kestrel {

void TfrmMain::Crop1Click() {
    if (lvFiles->SelectedRow() < 0) {
        return;
    }
    // One player may have a file open at a time.
    imgbtnStopClick();
    delete m_frmCrop;
    m_frmCrop = new TfrmCrop(messages(), this);
    m_frmCrop->SetSource(lvFiles, m_dvdRoot, m_skin);
    m_frmCrop->open();
}

void TfrmMain::Trim1Click() {
    if (lvFiles->SelectedRow() < 0) {
        return;
    }
    imgbtnStopClick();
    if (m_frmTrim == nullptr) {
        m_frmTrim = new TfrmTrim(messages(), this);
    }
    m_frmTrim->SetSource(lvFiles, m_dvdRoot, m_skin);
    m_frmTrim->open();
}

} // namespace kestrel
