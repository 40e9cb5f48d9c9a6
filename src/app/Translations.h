// The program's texts in the user's language: our own translations and Qt's for its dialogs.
#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

namespace kestrel {

// Loads kestrel_<language>.qm from the folder and Qt's own translations for the locale's UI
// languages (from LANGUAGE, LC_ALL, LC_MESSAGES and LANG for the system locale) and installs
// them into the application, which keeps them. False when no translation of ours matched: the
// texts stay English.
bool InstallTranslations(QCoreApplication& application, const QString& folder,
                         const QLocale& locale = QLocale::system());

// The shipped translations' folder: translations/ in the data folder.
QString TranslationFolder();

} // namespace kestrel
