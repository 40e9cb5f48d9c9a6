// The program's texts in the user's language: our own translations and Qt's for its dialogs.
#pragma once

#include <QLocale>
#include <QString>

#include <memory>
#include <vector>

class QCoreApplication;
class QTranslator;

namespace kestrel {

// Qt's own translation (the buttons of message boxes, the file dialog) and ours, kestrel_<lang>.qm
// from the folder, for the locale's UI languages (for the system locale: LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG). Ours comes last and is missing when no file matched.
std::vector<std::unique_ptr<QTranslator>> LoadTranslations(const QString& folder,
                                                           const QLocale& locale);

// Loads them and installs them into the application, which keeps them. False when no
// translation of ours matched: the texts stay English.
bool InstallTranslations(QCoreApplication& application, const QString& folder,
                         const QLocale& locale = QLocale::system());

// The shipped translations' folder: translations/ in the data folder.
QString TranslationFolder();

} // namespace kestrel
