#include "../validation/validatorfixtures.h"
#include "app/mainwindow.h"
#include "commandtesting.h"
#include "modalresponder.h"
#include "operationlog.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>
#include <functional>

// The validate button of the main window, driven as a user would.
class ValidateCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void cancel_logsAndShowsNoBox();
    void report_data();
    void report();
    void vanishedFile_isReportedAsMissing();
    void statusError_isReportedAsFailure();
};

static void clickValidate(MainWindow& window)
{
    window.findChild<QPushButton*>(QStringLiteral("validateConfigButton"))->click();
}

// A clean file with the first n sound keys (in checking order) out of range.
static QByteArray withBadVolumes(int count)
{
    const QStringList keys = {"masterVolume", "volume_micVivox", "volume_vehicles",
                              "volume_music", "volume_effects",  "volume_ambient",
                              "volume_gui"};
    QByteArray xml = cleanPreferences();
    for (int i = 0; i < count; ++i)
        xml = withContent(xml, keys.at(i), "w" + QByteArray::number(i + 1));
    return xml;
}

static QString badVolume(const QString& key, int n)
{
    return QStringLiteral("- <%1>: 'w%2'. Очікується число.\n").arg(key).arg(n);
}

// Picks path in the file dialog and runs change once the dialog has accepted it, before the
// command gets the path back.
static ModalResponder::Action chooseThen(const QString& path, const std::function<void()>& change)
{
    return [path, change](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        QVERIFY(dialog != nullptr);
        QObject::connect(dialog, &QDialog::accepted, change);
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        static_cast<QDialog*>(dialog)->accept();
    };
}

void ValidateCommandTest::cancel_logsAndShowsNoBox()
{
    TestEnvironment env;
    MainWindow window;
    ModalResponder responder;
    responder.reject();

    clickValidate(window);

    QCOMPARE(responder.seen().size(), 1);
    const SeenBox& chooser = responder.seen().constFirst();
    QCOMPARE(chooser.kind, QString("file"));
    QCOMPARE(chooser.title, QString("Виберіть файл для валідації"));
    QCOMPARE(chooser.text, QDir::currentPath());
    QCOMPARE(chooser.filters, QStringList({"XML files (*.xml)", "All files (*)"}));
    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(commandLogLines(window), QStringList{"Валідацію файлу скасовано."});
    QCOMPARE(commandRecords(),
             QList<OperationRecord>{record("MainWindow::ValidateConfig", false,
                                           "Cancelled by user (file selection)")});
}

void ValidateCommandTest::report_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("xmlValid");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("details"); // what the report adds after the summary line

    QTest::newRow("clean") << "a.xml" << cleanPreferences() << true
                           << "XML: OK. Структура: OK. Значення: OK."
                           << "";
    QTest::newRow("malformed")
        << "a.xml" << QByteArray("<root><a></root>") << false
        << "Помилка: Некоректний XML. Помилка XML: Start-end tags mismatch (позиція 11)"
        << "";
    QTest::newRow("not XML at all, any extension")
        << "notes.txt" << QByteArray("просто текст") << false
        << "Помилка: Некоректний XML. Помилка XML: No document element found (позиція 23)"
        << "";
    QTest::newRow("missing section, values clean")
        << "a.xml" << preferencesWithout("devicePreferences") << true
        << "XML: OK. Структура: Відсутня секція <devicePreferences>. . Значення: OK."
        << "\nПопередження структури:\n- Відсутня секція <devicePreferences>. ";
    QTest::newRow("missing sub-section only")
        << "a.xml" << preferencesWithout("controlMode") << true
        << "XML: OK. Структура: Відсутня підсекція <controlMode> всередині <scriptsPreferences>. . "
           "Значення: OK."
        << "\nПопередження структури:\n- Відсутня підсекція <controlMode> всередині "
           "<scriptsPreferences>. ";
    QTest::newRow("no root element")
        << "a.xml" << QByteArray("<preferences/>") << true
        << "XML: OK. Структура: Відсутній кореневий елемент <root>.. Значення: 1 попереджень."
        << "\nПопередження структури:\n- Відсутній кореневий елемент <root>.\n"
           "Попередження значень:\n- Помилка: Відсутній <root> елемент для перевірки значень.\n";
    QTest::newRow("five warnings")
        << "a.xml" << withBadVolumes(5) << true
        << "XML: OK. Структура: OK. Значення: 5 попереджень."
        << "\nПопередження значень:\n" + badVolume("masterVolume", 1) +
               badVolume("volume_micVivox", 2) + badVolume("volume_vehicles", 3) +
               badVolume("volume_music", 4) + badVolume("volume_effects", 5);
    QTest::newRow("six warnings") << "a.xml" << withBadVolumes(6) << true
                                  << "XML: OK. Структура: OK. Значення: 6 попереджень."
                                  << "\nПопередження значень:\n" + badVolume("masterVolume", 1) +
                                         badVolume("volume_micVivox", 2) +
                                         badVolume("volume_vehicles", 3) +
                                         badVolume("volume_music", 4) +
                                         badVolume("volume_effects", 5) + "- ... (ще 1)\n";
    QTest::newRow("missing section and seven warnings")
        << "a.xml" << without(withBadVolumes(7), "devicePreferences") << true
        << "XML: OK. Структура: Відсутня секція <devicePreferences>. . Значення: 7 попереджень."
        << "\nПопередження структури:\n- Відсутня секція <devicePreferences>. \n"
           "Попередження значень:\n" +
               badVolume("masterVolume", 1) + badVolume("volume_micVivox", 2) +
               badVolume("volume_vehicles", 3) + badVolume("volume_music", 4) +
               badVolume("volume_effects", 5) + "- ... (ще 2)\n";
    QTest::newRow("Cyrillic name with spaces")
        << "мій конфіг 2.xml" << preferencesWith("fov", "131") << true
        << "XML: OK. Структура: OK. Значення: 1 попереджень."
        << "\nПопередження значень:\n- <fov>: '131'. Нетипове значення (очікується 50-130).\n";
}

void ValidateCommandTest::report()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, xml);
    QFETCH(bool, xmlValid);
    QFETCH(QString, summary);
    QFETCH(QString, details);
    TestEnvironment env;
    MainWindow window;
    const QString path = env.writeFile("Мої файли/" + name, xml);
    ModalResponder responder;
    bool parentless = false;
    Qt::TextFormat format = Qt::AutoText;
    Qt::TextInteractionFlags interaction;
    responder.chooseFile(path).act([&](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        parentless = box->parentWidget() == nullptr;
        format = box->textFormat();
        interaction = box->textInteractionFlags();
        box->button(QMessageBox::Ok)->click();
    });

    clickValidate(window);

    QCOMPARE(responder.seen().size(), 2);
    QCOMPARE(responder.unexpected().size(), 0);
    QVERIFY(parentless);
    QCOMPARE(format, Qt::PlainText);
    QVERIFY(interaction.testFlag(Qt::TextSelectableByMouse));
    const SeenBox& report = responder.seen().at(1);
    QCOMPARE(report.kind, QString(xmlValid ? "information" : "critical"));
    QCOMPARE(report.title, "Результат валідації: " + name);
    QCOMPARE(report.text, summary + "\n" + details);
    QCOMPARE(report.buttons, QStringList{"Ok"});
    QCOMPARE(commandLogLines(window), QStringList{"--- Валідація файлу: " + name + " ---"});
    QCOMPARE(commandRecords(),
             QList<OperationRecord>(
                 {record("MainWindow::ValidateConfig", true, "Starting validation for " + name),
                  record("FileValidator::validateFile", xmlValid, name + " - " + summary)}));
    QCOMPARE(readBytes(path), xml);
}

void ValidateCommandTest::vanishedFile_isReportedAsMissing()
{
    TestEnvironment env;
    MainWindow window;
    const QString path = env.writeFile(QStringLiteral("a.xml"), cleanPreferences());
    ModalResponder responder;
    // Picked in the dialog, then gone before the validator looks.
    responder.act(chooseThen(path, [path] { QFile::remove(path); }));
    responder.press(QMessageBox::Ok);

    clickValidate(window);

    const QString summary = "Помилка: Некоректний XML. Файл не знайдено: " + path;
    QCOMPARE(responder.seen().size(), 2);
    QCOMPARE(responder.seen().at(1).kind, QString("critical"));
    QCOMPARE(responder.seen().at(1).text, summary + "\n");
    QCOMPARE(commandRecords().last(),
             record("FileValidator::validateFile", false, "a.xml - " + summary));
}

void ValidateCommandTest::statusError_isReportedAsFailure()
{
    SKIP_WITHOUT_SYMBOLIC_LINKS();
    TestEnvironment env;
    MainWindow window;
    // The dialog takes an ordinary file, which then turns into a link to itself: its status
    // cannot be read, which is no mere absence.
    const QString path = env.writeFile(QStringLiteral("loop.xml"), cleanPreferences());
    const std::filesystem::path loop = path.toStdString();
    QString message;
    ModalResponder responder;
    responder.act(chooseThen(path, [&] {
        std::filesystem::remove(loop);
        std::filesystem::create_symlink(loop, loop);
        try {
            (void)std::filesystem::status(loop);
        } catch (const std::filesystem::filesystem_error& error) {
            message = QString::fromStdString(error.what());
        }
    }));
    responder.press(QMessageBox::Ok);

    clickValidate(window);

    QVERIFY(!message.isEmpty());
    const QString text = "Помилка під час валідації файлу 'loop.xml': " + message;
    QCOMPARE(responder.seen().size(), 2);
    QCOMPARE(responder.seen().at(1).kind, QString("warning"));
    QCOMPARE(responder.seen().at(1).title, QString("Помилка валідації"));
    QCOMPARE(responder.seen().at(1).text, text);
    QCOMPARE(commandLogLines(window), QStringList({"--- Валідація файлу: loop.xml ---", text}));
    QCOMPARE(commandRecords(),
             QList<OperationRecord>(
                 {record("MainWindow::ValidateConfig", true, "Starting validation for loop.xml"),
                  record("FileValidator::validateFile", false, message)}));
}

QTEST_MAIN(ValidateCommandTest)
#include "tst_validatecommand.moc"
