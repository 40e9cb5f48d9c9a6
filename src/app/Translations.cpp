// The program's texts in the user's language: our own translations and Qt's for its dialogs.
#include "Translations.h"

#include "GlobalUnit.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kestrel {

// Tries Qt's base translation from Qt's translation path first, then the program's own from
// folder. Each load matches name_<language> files against the locale's UI languages, and a
// translator that loads nothing is dropped, so the result holds zero, one or two.
std::vector<std::unique_ptr<QTranslator>> LoadTranslations(const QString& folder,
                                                           const QLocale& locale) {
    std::vector<std::unique_ptr<QTranslator>> loaded;
    const std::pair<QString, QString> files[] = {
        {QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)},
        {QStringLiteral("kestrel"), folder},
    };
    for (const auto& [name, place] : files) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(locale, name, QStringLiteral("_"), place)) {
            loaded.push_back(std::move(translator));
        }
    }
    return loaded;
}

bool InstallTranslations(QCoreApplication& application, const QString& folder,
                         const QLocale& locale) {
    bool ours = false;
    for (std::unique_ptr<QTranslator>& translator : LoadTranslations(folder, locale)) {
        // Assigned on every pass, so the result reflects the last loaded translator; that is ours
        // only when our file loaded, since ours is tried last.
        ours = translator->filePath().startsWith(folder);
        // The application becomes the owner, and release hands the pointer over so that the
        // unique_ptr does not delete it.
        translator->setParent(&application);
        QCoreApplication::installTranslator(translator.release());
    }
    return ours;
}

QString TranslationFolder() {
    // A temporary global object supplies the data folder.
    return QString::fromStdString(TGlobalObject().DataFolder()) + QStringLiteral("/translations");
}

} // namespace kestrel
