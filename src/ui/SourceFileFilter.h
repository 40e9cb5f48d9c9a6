// The open dialog's filter for media files.
#pragma once

#include <QString>

namespace kestrel {

// Qt's filter syntax with the labels as users know them, each pattern in both letter cases
// because the dialogs of this platform match names case-sensitively. Meant for a dialog with
// QFileDialog::HideNameFilterDetails, which shows the labels alone.
QString SourceFileFilter();

} // namespace kestrel
