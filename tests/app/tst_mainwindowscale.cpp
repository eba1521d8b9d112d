#include "app/mainwindow.h"
#include "testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

// The main window on a 1920×1080 laptop at Windows' usual 150 %: a 1920×1000 screen (the taskbar
// takes the rest) with every size scaled by 1.5. The scale belongs to the whole process, so these
// cases are a program of their own; main() sets the screen up.
class MainWindowScaleTest : public QObject
{
    Q_OBJECT

private slots:
    void screen_isTheLaptopsAt150();
    void firstShow_fitsTheScreen();
    void minimumSize_fitsASmallLaptopAt125();
    void enlarging_growsTheLogAreaOnly();
    void shrinking_keepsTheNewestLogLineInView();
};

// Where each named widget shown in the central area is, in that area's coordinates.
static QMap<QString, QRect> widgetRects(const MainWindow& window)
{
    QWidget* central = window.centralWidget();
    QMap<QString, QRect> rects;
    for (QWidget* widget : central->findChildren<QWidget*>())
        if (widget->isVisible() && !widget->objectName().isEmpty() &&
            !widget->objectName().startsWith(QLatin1String("qt_")))
            rects[widget->objectName()] =
                QRect(widget->mapTo(central, QPoint(0, 0)), widget->size());
    return rects;
}

static void showAndWait(MainWindow& window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

void MainWindowScaleTest::screen_isTheLaptopsAt150()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->devicePixelRatio(), 1.5);
    QCOMPARE(screen->availableGeometry().width(), 1280);
    QVERIFY2(qAbs(screen->availableGeometry().height() - 667) <= 1,
             qPrintable(QString::number(screen->availableGeometry().height())));
}

void MainWindowScaleTest::firstShow_fitsTheScreen()
{
    TestEnvironment env;
    MainWindow window;
    showAndWait(window);

    // 580×670 does not fit 1280×667 with its frame: the window keeps its width and takes the
    // screen's height, its frame and bottom row inside it.
    const QRect available = window.screen()->availableGeometry();
    QVERIFY2(available.contains(window.frameGeometry()),
             qPrintable(QStringLiteral("frame %1,%2 %3×%4")
                            .arg(window.frameGeometry().x())
                            .arg(window.frameGeometry().y())
                            .arg(window.frameGeometry().width())
                            .arg(window.frameGeometry().height())));
    QCOMPARE(window.width(), 580);
    QCOMPARE(window.frameGeometry().height(), available.height());
    auto* exit = window.findChild<QPushButton*>(QStringLiteral("exitButton"));
    QVERIFY(available.contains(QRect(exit->mapToGlobal(QPoint(0, 0)), exit->size())));
}

void MainWindowScaleTest::minimumSize_fitsASmallLaptopAt125()
{
    TestEnvironment env;
    MainWindow window;
    showAndWait(window);

    // 1366×768 at 125 % is 1092×614 in the window's own pixels; Windows 11's taskbar takes 48 of
    // them and a title bar with its borders about 32.
    const QSize room(1366 * 4 / 5, 768 * 4 / 5 - 48 - 32);
    const QMargins frame = window.windowHandle()->frameMargins();
    const QSize minimum = window.minimumSize().grownBy(frame);
    QVERIFY2(minimum.width() <= room.width() && minimum.height() <= room.height(),
             qPrintable(QStringLiteral("%1×%2").arg(minimum.width()).arg(minimum.height())));
}

void MainWindowScaleTest::enlarging_growsTheLogAreaOnly()
{
    TestEnvironment env;
    MainWindow window;
    showAndWait(window);
    auto* logArea = window.findChild<QPlainTextEdit*>(QStringLiteral("outputLogArea"));

    // At its smallest every button and heading still has its full height.
    const QSize minimum = window.minimumSize();
    QVERIFY(minimum.height() > 300);
    window.resize(minimum);
    QTRY_COMPARE(window.size(), minimum);
    // (The note of what the game changed is hidden until it has something to say.)
    for (QWidget* widget : window.centralWidget()->findChildren<QWidget*>())
        if (widget->isVisible() &&
            (qobject_cast<QPushButton*>(widget) || qobject_cast<QLabel*>(widget)))
            QVERIFY2(widget->height() >= widget->sizeHint().height() &&
                         widget->width() >= widget->sizeHint().width(),
                     qPrintable(widget->objectName()));
    const QMap<QString, QRect> before = widgetRects(window);
    QVERIFY(before.size() > 20);

    const QSize added(150, 100);
    window.resize(minimum + added);
    QTRY_COMPARE(logArea->size(), before["outputLogArea"].size() + added);
    const QMap<QString, QRect> after = widgetRects(window);

    // The log's column takes the added width beside the settings, which keep their size and
    // move aside; every other widget keeps its height, and those below the log move down.
    const QRect logColumn = before["verticalLayoutWidget_2"];
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QString& name = it.key();
        const QRect& was = it.value();
        const QRect& is = after[name];
        if (name == QLatin1String("outputLogArea") ||
            name == QLatin1String("verticalLayoutWidget_2")) {
            QCOMPARE(is, QRect(was.topLeft(), was.size() + added));
            continue;
        }
        QVERIFY2(is.height() == was.height(), qPrintable(name));
        const bool besideLog = was.top() <= logColumn.bottom();
        QVERIFY2(is.top() == was.top() + (besideLog ? 0 : added.height()), qPrintable(name));
        if (besideLog && name != QLatin1String("label"))
            QVERIFY2(is == was.translated(added.width(), 0), qPrintable(name));
    }
}

// Made smaller, the log still shows its newest line; one the player scrolled back to read stays
// where it is.
void MainWindowScaleTest::shrinking_keepsTheNewestLogLineInView()
{
    TestEnvironment env;
    MainWindow window;
    showAndWait(window);
    auto* logArea = window.findChild<QPlainTextEdit*>(QStringLiteral("outputLogArea"));
    QScrollBar* scrollBar = logArea->verticalScrollBar();
    for (int i = 0; i < 40; ++i)
        logArea->appendPlainText(QStringLiteral("рядок %1").arg(i));
    scrollBar->setValue(scrollBar->maximum());
    const QSize large = window.size();

    window.resize(window.minimumSize());
    QTRY_VERIFY(logArea->height() < 150);
    const int shorterMaximum = scrollBar->maximum();
    QVERIFY(shorterMaximum > 0);
    QCOMPARE(scrollBar->value(), shorterMaximum);

    window.resize(large);
    scrollBar->setValue(2);
    window.resize(window.minimumSize());
    QTRY_COMPARE(scrollBar->maximum(), shorterMaximum);
    QCOMPARE(scrollBar->value(), 2);
}

int main(int argc, char* argv[])
{
    // The offscreen platform takes its screens from a file, named here relative to the working
    // directory: a Windows path's drive colon would end the platform's argument.
    const QString startDir = QDir::currentPath();
    QTemporaryDir screenDir;
    if (!screenDir.isValid() || !QDir::setCurrent(screenDir.path()))
        return 1;
    QFile screen(QStringLiteral("laptop.json"));
    if (!screen.open(QIODevice::WriteOnly) ||
        screen.write(R"({"screens": [{"name": "laptop", "width": 1920, "height": 1000}]})") < 0)
        return 1;
    screen.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=laptop.json");
    qputenv("QT_SCALE_FACTOR", "1.5");

    QApplication app(argc, argv);
    // Read; the folder can go (Windows removes no working directory).
    QDir::setCurrent(startDir);
    MainWindowScaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowscale.moc"
