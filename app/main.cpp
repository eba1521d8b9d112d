#include "app/mainwindow.h"
#include "app/qttranslation.h"
#include "app/singleinstance.h"
#include "app/starttesthooks.h"
#include "tarnwick/version.h"
#include "validation/plainmessagebox.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStyleFactory>

#ifdef Q_OS_WIN
#include <windows.h>

namespace {

// Qt writes its help and its errors through the ANSI code page, which has no Cyrillic on most
// systems: the text goes to a console as UTF-16 and to a file or pipe as UTF-8 with CR LF. Without
// standard handles (started from Explorer) Qt's own message box shows it.
bool writeToStandardStream(DWORD stream, QString text)
{
    HANDLE handle = GetStdHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(handle, &mode))
        return WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(text.utf16()),
                             static_cast<DWORD>(text.size()), &written, nullptr) != 0;
    const QByteArray bytes = text.replace(QLatin1Char('\n'), QLatin1String("\r\n")).toUtf8();
    return WriteFile(handle, bytes.constData(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) != 0;
}

} // namespace
#endif

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARNWICK_VERSION));
    // Before the options are made: their texts and the help's are Qt's own.
    installQtTranslation(application);

    // --help and --version answer and exit here; Qt's own options (-style, -platform) were taken
    // by the application object already.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Помічник гравця World of Tanks: резервні копії, перегляд, редагування й "
                       "перевірка файлу налаштувань гри."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    parser.addVersionOption();
#ifdef Q_OS_WIN
    // What process() would say and do, written so that the letters arrive.
    if (!parser.parse(QCoreApplication::arguments())) {
        if (writeToStandardStream(STD_ERROR_HANDLE, QCoreApplication::applicationName() +
                                                        QStringLiteral(": ") + parser.errorText() +
                                                        QLatin1Char('\n')))
            return 1;
    } else if (parser.isSet(helpOption) &&
               writeToStandardStream(STD_OUTPUT_HANDLE, parser.helpText())) {
        return 0;
    }
#endif
    parser.process(application);

    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // One Tarnwick per working folder: a second start shows the first and ends before it makes a
    // window or touches a file.
    const StartTestHooks hooks = StartTestHooks::fromEnvironment();
    SingleInstance instance(QDir::currentPath());
    switch (instance.start(hooks.answerWait(SingleInstance::kWaitForFirstMs))) {
    case SingleInstance::Start::AnotherShown:
        return 0;
    case SingleInstance::Start::AnotherNotAnswering:
        hooks.closeWarningWhenShown();
        showPlainMessage(nullptr, QMessageBox::Warning, SingleInstance::notAnsweringTitle(),
                         SingleInstance::notAnsweringText());
        return 1;
    case SingleInstance::Start::First:
        break;
    }
    hooks.delayStart();

    MainWindow window;
    window.setBaseTitle(QStringLiteral("Tarnwick"));
    if (!instance.foreignLockHost().isEmpty())
        window.reportForeignLock(instance.foreignLockHost());
    QObject::connect(&instance, &SingleInstance::showRequested, &window, &MainWindow::showAgain);
    window.show();
    instance.windowReady();
    window.saveStartupCopy();
    window.checkGameChanges();
    return application.exec();
}
