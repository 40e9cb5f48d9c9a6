// The program's texts in the user's language: our own translations and Qt's for its dialogs.
#include "Translations.h"

#include "GlobalUnit.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace kestrel {

namespace {

// A loaded translator is installed and then owned by the application.
bool install(QCoreApplication& application, const QLocale& locale, const QString& name,
             const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, name, QStringLiteral("_"), folder)) {
        return false;
    }
    translator->setParent(&application);
    QCoreApplication::installTranslator(translator.release());
    return true;
}

} // namespace

bool InstallTranslations(QCoreApplication& application, const QString& folder,
                         const QLocale& locale) {
    // Qt's own texts (the buttons of message boxes, the file dialog) follow the same locale;
    // without them a German window would answer "Yes" and "No".
    install(application, locale, QStringLiteral("qtbase"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return install(application, locale, QStringLiteral("kestrel"), folder);
}

QString TranslationFolder() {
    return QString::fromStdString(TGlobalObject().DataFolder()) + QStringLiteral("/translations");
}

} // namespace kestrel
