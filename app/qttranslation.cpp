#include "app/qttranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <QtDebug>

QString qtTranslationsFolder()
{
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
#else
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

bool installQtTranslation(QCoreApplication& application, const QString& folder)
{
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_uk"), folder)) {
        qWarning().noquote() << "Qt's Ukrainian translation qtbase_uk.qm is not in"
                             << QDir::toNativeSeparators(folder) << "- Qt's own texts stay English";
        delete translator;
        return false;
    }
    application.installTranslator(translator);
    return true;
}
