#include <QApplication>
#include <QCommandLineParser>
#include <QStyleFactory>

#include "app/mainwindow.h"
#include "tarnwick/version.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARNWICK_VERSION));

    // --help and --version answer and exit here; Qt's own options (-style, -platform) were taken
    // by the application object already.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Помічник гравця World of Tanks: резервні копії, перегляд, редагування й "
                       "перевірка файлу налаштувань гри."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(application);

    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    MainWindow window;
    window.setWindowTitle(QStringLiteral("Tarnwick"));
    window.show();
    return application.exec();
}
