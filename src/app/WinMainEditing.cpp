// The main window's editing commands: the crop, trim and watermark dialogs for the selected row.
#include "WinMain.h"

#include "BatchRun.h"
#include "editing/WinCrop.h"
#include "editing/WinTrim.h"
#include "editing/WinWaterMark.h"
#include "profiles/Catalogue.h"
#include "ui/SourceList.h"

#include <QAction>

namespace kestrel {

// The same text serves as the tooltip on disabled actions and as the message refusePictureEdits
// shows.
QString TfrmMain::CopiedStreamsNote() {
    return tr("This profile copies the original streams without re-encoding; crop, zoom, effects "
              "and watermarks cannot apply.");
}

void TfrmMain::governPictureEdits(QAction* crop, QAction* effects) {
    // With a copying profile, both actions are disabled and carry the note. Otherwise only the
    // tooltips are cleared, and the enabled state stays as the caller set it.
    const bool copies = CopiesStreams(currentProfileCode());
    for (QAction* action : {crop, effects}) {
        if (copies) {
            action->setEnabled(false);
        }
        action->setToolTip(copies ? CopiedStreamsNote() : QString());
    }
}

bool TfrmMain::refusePictureEdits() {
    // Returns true after telling the user, and callers then stop. Returns false when the profile
    // re-encodes.
    if (!CopiesStreams(currentProfileCode())) {
        return false;
    }
    messages().Show(CopiedStreamsNote().toStdString(), "Message", TMessageButtons::Ok,
                    TMessageIcon::Information);
    return true;
}

void TfrmMain::Crop1Click() {
    if (lvFiles->SelectedRow() < 0 || refusePictureEdits()) {
        return;
    }
    // One player may have a file open at a time.
    imgbtnStopClick();
    // The crop dialog is rebuilt on each use, so it starts from the current profile's zoom and
    // auto-crop. The trim dialog below is created once and reused.
    delete m_frmCrop;
    m_frmCrop = new TfrmCrop(messages(), this);
    m_frmCrop->SetSource(lvFiles, m_dvdRoot, m_skin);
    m_frmCrop->SetProfileZoom(profileZoom());
    m_frmCrop->SetProfileAutoCrop(profileAutoCrop());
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

void TfrmMain::WaterMark1Click() {
    // The watermark dialog is also refused while a batch runs, as well as for copying profiles.
    if (lvFiles->SelectedRow() < 0 || m_run->Running() || refusePictureEdits()) {
        return;
    }
    imgbtnStopClick();
    delete m_frmWaterMark;
    m_frmWaterMark = new TfrmWaterMark(messages(), this);
    m_frmWaterMark->SetSource(lvFiles, m_dvdRoot, m_skin);
    m_frmWaterMark->SetHelp(m_global->HelpUrl(), m_services.OpenUrl);
    m_frmWaterMark->open();
}

} // namespace kestrel
