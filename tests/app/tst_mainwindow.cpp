/*
 * Builds real MainWindow objects and checks what comes out of them: the log area, the operation
 * log, message boxes, folders on disk and the geometry of the form. The window's constructor
 * already checks the folders, loads the nickname and writes five log lines and two operation
 * records. So a test creates its TestEnvironment first, then plants files or obstacles and queues
 * answers on a ModalResponder, and constructs the window last. Tests of later actions skip the
 * start-up output by offset, such as mid(5) or a third operation record, so a new start-up line or
 * record shifts those numbers throughout.
 */
#include "app/mainwindow.h"
#include "modalresponder.h"
#include "operationlog.h"
#include "testenvironment.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMap>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <memory>

// Reaches the window's private log helper; everything else goes through the widgets.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void startup_logsFiveLinesAndCreatesFolders_data();
    void startup_logsFiveLinesAndCreatesFolders();
    void startup_nicknameFailureIsLoggedWithoutBox();
    void startup_folderFailureShowsWarningAndGoesOn();
    void checkFoldersButton_repeatsTheCheck();
    void destruction_logsExit();
    void appendLog_stampsMultiLineMessageOnce();
    void form_matchesTheLayout();

private:
    // The access to the private helper belongs to this class, so the call has to be made from a
    // member; the free helper functions below could not make it.
    static void appendLog(MainWindow& window, const QString& text) { window.appendLog(text); }
};

// Gives the raw lines, stamped or not. A missing log area gives an empty list, so a comparison
// fails instead of crashing; an empty log gives one empty string, because split() keeps empty
// parts.
static QStringList logAreaLines(const MainWindow& window)
{
    auto* area = window.findChild<QPlainTextEdit*>(QStringLiteral("outputLogArea"));
    return area ? area->toPlainText().split(QLatin1Char('\n')) : QStringList();
}

// Splits "yyyy-MM-dd hh:mm:ss | text" lines, failing on any that lack the stamp.
static QStringList logAreaTexts(const MainWindow& window)
{
    // The stamp takes 19 characters and " | " three more, which is where mid(22) below comes from:
    // "2024-01-01 12:00:00 | text" becomes "text". Change the pattern and the offset together.
    static const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \| )"));
    QStringList texts;
    for (const QString& line : logAreaLines(window)) {
        // The offending line becomes the whole result, so the failed comparison prints it. The
        // later lines of a multi-line message carry no stamp and end up here too, so tests of such
        // messages use logAreaLines() instead.
        if (!stamp.match(line).hasMatch())
            return {QStringLiteral("unstamped line: ") + line};
        texts << line.mid(22);
    }
    return texts;
}

static const QStringList applicationFolders = {"User Data", "Saved Configs", "Restored Configs",
                                               "User Configs", "Reference Config"};

// Qt Test calls this before the test of the same name and then runs that test once for each row.
void MainWindowTest::startup_logsFiveLinesAndCreatesFolders_data()
{
    // QByteArray() is null while QByteArray("") is empty but not null. The test tells them apart
    // with isNull(), so the first row has no file and the second a file of zero bytes; both expect
    // the same log line.
    QTest::addColumn<QByteArray>("storedName"); // null: no nickname file
    QTest::addColumn<QString>("nameLine");
    QTest::newRow("no nickname stored")
        << QByteArray() << "Файл імені користувача не знайдено або він порожній при старті.";
    QTest::newRow("empty nickname file")
        << QByteArray("") << "Файл імені користувача не знайдено або він порожній при старті.";
    QTest::newRow("nickname stored")
        << QByteArray("Козак_UA") << "Завантажено ім'я користувача: Козак_UA";
}

void MainWindowTest::startup_logsFiveLinesAndCreatesFolders()
{
    QFETCH(QByteArray, storedName);
    QFETCH(QString, nameLine);
    TestEnvironment env;
    // The file has to exist before the window does, because the constructor is what reads it.
    if (!storedName.isNull())
        env.writeFile(QStringLiteral("User Data/userdata.txt"), storedName);
    ModalResponder responder;

    {
        // The inner scope destroys the window before the responder is asked for its boxes, so one
        // opened during shutdown would be counted as well.
        MainWindow window;
        // The window is never shown and no event loop runs here, so all five lines come from the
        // constructor, in this order.
        QCOMPARE(logAreaTexts(window),
                 QStringList({"Запуск програми...", "Перевірка необхідних папок...",
                              "Перевірка папок успішно завершена.", nameLine,
                              "Програма готова до роботи."}));
        for (const QString& folder : applicationFolders)
            QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
        QCOMPARE(window.windowTitle(), QStringLiteral("Tarnwick by Feldane"));
        // Neither a loaded nickname nor a missing one adds a record; only a failure to read it
        // does, as the next test shows. The exit record is not there yet because the window still
        // lives.
        QCOMPARE(operationLog(), QList<OperationRecord>({
                                     record("Application::Start", true),
                                     record("MainWindow::CheckFolders", true, "Starting check"),
                                 }));
    }
    QCOMPARE(responder.seen().size() + responder.unexpected().size(), 0);
}

void MainWindowTest::startup_nicknameFailureIsLoggedWithoutBox()
{
    TestEnvironment env;
    // Opening a folder as a file fails without any change of permissions. mkpath() creates "User
    // Data" on the way, so the folder check still passes and only the nickname fails.
    QDir().mkpath(QStringLiteral("User Data/userdata.txt")); // unreadable: a folder
    ModalResponder responder;

    MainWindow window;

    const QString message = QDir::toNativeSeparators(
        QStringLiteral("Не вдалося відкрити файл User Data/userdata.txt для читання."));
    // Index 3 is the nickname's place among the five lines. value() gives an empty string when the
    // log is shorter, so the test fails with a comparison rather than an assertion.
    QCOMPARE(logAreaTexts(window).value(3),
             QStringLiteral("Помилка завантаження імені користувача при старті: ") + message);
    QCOMPARE(logAreaTexts(window).size(), 5);
    QCOMPARE(operationLog().value(2), record("MainWindow::loadUsername", false, message));
    QCOMPARE(responder.unexpected().size(), 0);
}

void MainWindowTest::startup_folderFailureShowsWarningAndGoesOn()
{
    SKIP_WITHOUT_SYMBOLIC_LINKS();
    TestEnvironment env;
    // A link to a target that does not exist occupies the name "Saved Configs" without being a
    // folder. The target's parent folders are missing too, so the folder cannot be created through
    // the link.
    QVERIFY(QFile::link(QStringLiteral("nowhere/at/all"), QStringLiteral("Saved Configs")));
    ModalResponder responder;
    // The answer has to be queued before the window is built: the warning opens inside the
    // constructor and would block it there.
    responder.press(QMessageBox::Ok);

    MainWindow window;

    QCOMPARE(responder.seen().size(), 1);
    const SeenBox box = responder.seen().first();
    QCOMPARE(box.kind, QStringLiteral("warning"));
    QCOMPARE(box.title, QStringLiteral("Помилка перевірки папок"));
    QCOMPARE(box.buttons, QStringList{QStringLiteral("Ok")});
    // Only the fixed beginning is compared here; the remainder is checked below against the
    // details in the operation log.
    const QString prefix =
        QStringLiteral("Помилка під час перевірки папок: Помилка файлової системи "
                       "при перевірці/створенні папок: ");
    QVERIFY2(box.text.startsWith(prefix), qPrintable(box.text));

    const QStringList texts = logAreaTexts(window);
    QCOMPARE(texts.size(), 5);
    // The failure takes the place of the success line, so the log still has five lines and
    // start-up goes on to the nickname and the ready line.
    QCOMPARE(texts[2], box.text);
    QCOMPARE(texts[4], QStringLiteral("Програма готова до роботи."));

    const QList<OperationRecord> log = operationLog();
    QCOMPARE(log.size(), 3);
    QCOMPARE(log[2].operation, QStringLiteral("AppInitializer::checkFolders"));
    QVERIFY(!log[2].success);
    // Box and operation log must carry the same reason: the box's text is the record's details
    // behind one more prefix.
    QCOMPARE(QStringLiteral("Помилка під час перевірки папок: ") + log[2].details, box.text);
    // Together these two show that the check stops at the first failure: "User Data" was created
    // before the blocked "Saved Configs", while "Restored Configs" was never reached.
    QVERIFY(QFileInfo(QStringLiteral("User Data")).isDir());
    QVERIFY(!QFileInfo::exists(QStringLiteral("Restored Configs")));
}

void MainWindowTest::checkFoldersButton_repeatsTheCheck()
{
    TestEnvironment env;
    MainWindow window;
    // Removed only after the constructor has created it, so its return below can come from the
    // button alone.
    QDir(QStringLiteral("User Configs")).removeRecursively();

    window.findChild<QPushButton*>(QStringLiteral("checkFoldersButton"))->click();

    // The first five lines are the start-up's. The same holds for the operation log: two records
    // from the start and one from the click make three.
    QCOMPARE(logAreaTexts(window).mid(5),
             QStringList({"Перевірка необхідних папок...", "Перевірка папок успішно завершена."}));
    QVERIFY(QFileInfo(QStringLiteral("User Configs")).isDir());
    QCOMPARE(operationLog().size(), 3);
    QCOMPARE(operationLog().last(), record("MainWindow::CheckFolders", true, "Starting check"));
}

void MainWindowTest::destruction_logsExit()
{
    TestEnvironment env;
    // Held by pointer so that the test chooses when the window is destroyed and can read the
    // operation log afterwards.
    auto window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->close(); // the title-bar button: no "MainWindow::Exit"
    window.reset();

    const QList<OperationRecord> log = operationLog();
    // Start, folder check and exit: closing the window adds no record of its own, and destroying
    // it afterwards logs the exit once.
    QCOMPARE(log.size(), 3);
    QCOMPARE(log.last(), record("Application::Exit", true));
}

void MainWindowTest::appendLog_stampsMultiLineMessageOnce()
{
    TestEnvironment env;
    MainWindow window;
    // Line breaks and a tag in one message: the log has to keep the breaks and show the tag as
    // text instead of rendering it.
    appendLog(window, QStringLiteral("перший рядок\nдругий рядок\n<b>третій</b>"));

    const QStringList lines = logAreaLines(window);
    // Five start-up lines and the three of this message. Index 5 is its first line, the one with
    // the stamp; the other two must appear exactly as passed.
    QCOMPARE(lines.size(), 8);
    QVERIFY(lines[5].endsWith(QStringLiteral(" | перший рядок")));
    QCOMPARE(lines.mid(6), QStringList({"другий рядок", "<b>третій</b>"}));

    const QDateTime stamp =
        QDateTime::fromString(lines[5].left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY(stamp.isValid());
    // Two seconds of tolerance, because the clock can move on between writing the line and reading
    // it here.
    QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) <= 2);
}

void MainWindowTest::form_matchesTheLayout()
{
    TestEnvironment env;
    MainWindow window;
    window.setWindowTitle(QStringLiteral("Tarnwick"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // 580×670 at first where the screen has room for it, and resizable.
    QCOMPARE(window.size(), QSize(580, 670));
    // QWIDGETSIZE_MAX is Qt's default maximum, so this fails as soon as a fixed or maximum size is
    // set on the window.
    QCOMPARE(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(window.sizePolicy().horizontalPolicy() != QSizePolicy::Fixed);
    QVERIFY(window.sizePolicy().verticalPolicy() != QSizePolicy::Fixed);
    QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));
    QVERIFY(window.findChild<QPlainTextEdit*>(QStringLiteral("outputLogArea"))->isReadOnly());
    QCOMPARE(window.menuBar()->objectName(), QStringLiteral("menubar"));
    QCOMPARE(window.statusBar()->objectName(), QStringLiteral("statusbar"));

    // The children are object names in layout order. The lists are compared whole, so a widget
    // added, removed or moved within a group has to be changed here too.
    struct Container { const char* name; QStringList children; };
    const QList<Container> containers = {
        {"verticalLayoutWidget", {"exitButton"}},
        {"verticalLayoutWidget_2", {"label", "gameChangesNote", "outputLogArea"}},
        {"verticalLayoutWidget_3",
         {"label_2", "checkFoldersButton", "setUsernameButton", "helpButton", "label_6"}},
        {"verticalLayoutWidget_4", {"label_3", "createBackupButton", "restoreBackupButton"}},
        {"verticalLayoutWidget_5",
         {"label_4", "showConfigButton", "editConfigButton", "checkCurrentConfigButton",
          "changeConfigButton", "validateConfigButton"}},
        {"verticalLayoutWidget_6", {"label_5", "showUsernameButton", "statsButton", "aiChatButton"}},
    };
    QWidget* central = window.centralWidget();
    QCOMPARE(central->objectName(), QStringLiteral("centralwidget"));
    // The platform's usual margin all around: nothing touches the window's edges.
    QStyle* style = central->style();
    const QMargins margins = central->layout()->contentsMargins();
    QCOMPARE(margins, QMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin),
                               style->pixelMetric(QStyle::PM_LayoutTopMargin),
                               style->pixelMetric(QStyle::PM_LayoutRightMargin),
                               style->pixelMetric(QStyle::PM_LayoutBottomMargin)));
    QVERIFY(margins.left() > 0 && margins.top() > 0 && margins.right() > 0 &&
            margins.bottom() > 0);
    // The area inside the margins is the reference for all the positions below.
    const QRect inner = central->rect().marginsRemoved(margins);
    QMap<QString, QRect> rects;
    for (const Container& container : containers) {
        auto* widget = window.findChild<QWidget*>(QLatin1String(container.name));
        QVERIFY2(widget, container.name);
        // geometry() is relative to the parent, so the rectangles can be compared with each other
        // and with inner only while all the groups are direct children of the central widget.
        QCOMPARE(widget->parentWidget(), central);
        QVERIFY2(inner.contains(widget->geometry()), container.name);
        rects[QLatin1String(container.name)] = widget->geometry();
        QLayout* layout = widget->layout();
        QCOMPARE(layout->contentsMargins(), QMargins());
        QStringList order;
        // widget() is null for a spacer or a nested layout, so this loop requires that the groups
        // hold nothing but widgets.
        for (int i = 0; i < layout->count(); ++i)
            order << layout->itemAt(i)->widget()->objectName();
        QCOMPARE(order, container.children);
    }

    // The log beside the settings at the top, the backup and "other" groups side by side below
    // them, then the editing group and the exit button across the window.
    const QRect exit = rects["verticalLayoutWidget"];
    const QRect log = rects["verticalLayoutWidget_2"];
    const QRect settings = rects["verticalLayoutWidget_3"];
    const QRect backup = rects["verticalLayoutWidget_4"];
    const QRect edit = rects["verticalLayoutWidget_5"];
    const QRect other = rects["verticalLayoutWidget_6"];
    QCOMPARE(log.topLeft(), inner.topLeft());
    QCOMPARE(settings.top(), inner.top());
    QCOMPARE(settings.right(), inner.right());
    // QRect's right() and bottom() are the last pixel inside, left + width - 1. A strict "less
    // than" therefore means the two areas share no column or row of pixels.
    QVERIFY(log.right() < settings.left());
    QVERIFY(qMax(log.bottom(), settings.bottom()) < backup.top());
    QCOMPARE(other.top(), backup.top());
    QCOMPARE(backup.left(), inner.left());
    QCOMPARE(other.right(), inner.right());
    QVERIFY(backup.right() < other.left());
    QVERIFY(qMax(backup.bottom(), other.bottom()) < edit.top());
    QVERIFY(edit.bottom() < exit.top());
    // Both span the full width. The pairs stand in extra parentheses because the preprocessor
    // would otherwise split QPair<int, int> at its comma into separate macro arguments.
    for (const QRect& row : {edit, exit})
        QCOMPARE((QPair<int, int>(row.left(), row.right())),
                 (QPair<int, int>(inner.left(), inner.right())));
    QCOMPARE(exit.bottom(), inner.bottom());

    // Texts are compared exactly, including the space before the log's heading and the one after
    // the credit.
    const QList<QPair<QString, QString>> texts = {
        {"exitButton", "Вийти"},
        {"label", " Логи"},
        {"label_2", "Налаштування"},
        {"checkFoldersButton", "Перевірити папки"},
        {"setUsernameButton", "Ввести нік-нейм"},
        {"helpButton", "FAQ: Як користуватись застосунком"},
        {"label_6", "by Orvandel "},
        {"label_3", "Резервна копія"},
        {"createBackupButton", "Створити резервну копію"},
        {"restoreBackupButton", "Відновити налаштування з резервної копії"},
        {"label_4", "Редагування/відображення/перевірка налаштувань"},
        {"showConfigButton", "Вибрати та показати налаштування конфігураційного файлу"},
        {"editConfigButton", "Внести зміни в конфігураційний файл"},
        {"checkCurrentConfigButton", "Показати налаштування поточного конфігураційного файлу"},
        {"changeConfigButton", "Замінити поточний конфігураційний файл"},
        {"validateConfigButton", "Вибрати та провести валідацію конфігураційного файлу"},
        {"label_5", "Інше"},
        {"showUsernameButton", "Показати поточний нік-нейм"},
        {"statsButton", "Пошук статистики за нік-неймом"},
        {"aiChatButton", "ШІ: Розумний помічник танкіста"},
    };
    for (const auto& [name, text] : texts) {
        QWidget* widget = window.findChild<QWidget*>(name);
        QVERIFY2(widget, qPrintable(name));
        // Labels and buttons both have a "text" property, so reading it by name lets one loop
        // serve both types.
        const QString shown = widget->property("text").toString();
        QCOMPARE(shown, text);
        // A widget narrower than its size hint would cut its text off, so a longer text can fail
        // here even when it is spelled right.
        QVERIFY2(widget->width() >= widget->sizeHint().width(), qPrintable(name));
    }

    for (const char* heading : {"label", "label_2", "label_3", "label_4", "label_5"})
        QCOMPARE(window.findChild<QLabel*>(QLatin1String(heading))->font().pointSize(), 10);
    for (const char* heading : {"label_2", "label_3", "label_4", "label_5"})
        QCOMPARE(window.findChild<QLabel*>(QLatin1String(heading))->alignment(), Qt::AlignCenter);
    auto* credit = window.findChild<QLabel*>(QStringLiteral("label_6"));
    // family() returns the family that was asked for, not the one found, so this holds on a
    // machine without that font as well.
    QCOMPARE(credit->font().family(), QStringLiteral("Segoe Print"));
    QCOMPARE(credit->layoutDirection(), Qt::RightToLeft);
    QVERIFY(!credit->hasScaledContents());
    QVERIFY(credit->alignment() & Qt::AlignRight);
    QVERIFY(credit->alignment() & Qt::AlignVCenter);
    // The point at x = width() lies one pixel past the label, hence the + 1: a label 100 wide at 0
    // maps to 100, while its last pixel is 99.
    QVERIFY(credit->mapTo(central, QPoint(credit->width(), 0)).x() <= inner.right() + 1);

    // The window can be resized; the room added goes to the log area.
    auto* logArea = window.findChild<QPlainTextEdit*>(QStringLiteral("outputLogArea"));
    const QSize logBefore = logArea->size();
    window.resize(800, 900);
    QCOMPARE(window.size(), QSize(800, 900));
    // The window grew from 580×670 to 800×900, by 220×230, and the log area has to take all of it.
    // The layout may only settle once events are handled, so the comparison is retried.
    QTRY_COMPARE(logArea->size(), logBefore + QSize(220, 230));
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
