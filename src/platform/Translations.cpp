#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

namespace Translations {

QString install(QCoreApplication &app, const QStringList &folders)
{
    const QLocale locale;
    QStringList search = folders;
    search << QStringLiteral(":/translations");
    search << QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("brindlark/translations"),
                                        QStandardPaths::LocateDirectory);

    QString loaded;
    for (const QString &folder : std::as_const(search)) {
        auto *translator = new QTranslator(&app);
        if (translator->load(locale, QStringLiteral("brindlark"), QStringLiteral("_"), folder)) {
            app.installTranslator(translator);
            loaded = translator->filePath();
            break;
        }
        delete translator;
    }

    auto *qt = new QTranslator(&app);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
    else
        delete qt;
    return loaded;
}

} // namespace Translations
