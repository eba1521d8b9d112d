/*
 * Puts Ukrainian texts in place of Qt's English ones by installing two translators: the one loaded
 * from qtbase_uk and a small one with texts written here. Both belong to the application, and
 * nothing is installed when the file does not load.
 */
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

namespace {

// Qt's texts that qtbase_uk.qm has no Ukrainian for: it was made for their older wording.
class MissingQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    // The base class calls itself empty when no file is loaded, and installTranslator() then
    // returns false and sends no LanguageChange event.
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        // A null string means "no text here", and Qt goes on to the next translator or to the
        // source text.
        if (qstrcmp(context, "QCommandLineParser") != 0)
            return {};
        if (qstrcmp(sourceText, "Displays help on commandline options.") == 0)
            return QStringLiteral("Відображає довідку про опції командного рядка.");
        if (qstrcmp(sourceText, "Displays help including Qt specific options.") == 0)
            return QStringLiteral(
                "Відображає повну довідку, включно з опціями графічної бібліотеки.");
        return {};
    }
};

} // namespace

bool installQtTranslation(QCoreApplication& application, const QString& folder)
{
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_uk"), folder)) {
        qWarning().noquote() << "Qt's Ukrainian translation qtbase_uk.qm is not in"
                             << QDir::toNativeSeparators(folder) << "- Qt's own texts stay English";
        delete translator;
        return false;
    }
    // Asked after Qt's own, which wins wherever it has a text.
    application.installTranslator(new MissingQtTexts(&application));
    // Qt asks the translator installed last first, so swapping these two calls would reverse which
    // one wins.
    application.installTranslator(translator);
    return true;
}
