#include <QApplication>
#include <QStyleFactory>

#include "app/mainwindow.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    MainWindow window;
    window.setWindowTitle(QStringLiteral("Tarnwick"));
    window.show();
    return application.exec();
}
