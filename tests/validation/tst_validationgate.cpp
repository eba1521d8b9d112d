/*
 * Tests how FileValidator checks an XML file before an action, which message box it shows and
 * whether it lets the action go on. Each test writes or names a file through TestEnvironment,
 * queues a reply on a ModalResponder, calls the validator and then compares the returned bool with
 * the boxes the responder saw. The reply has to be queued before the call, because a modal box
 * holds the call until something closes it. Expected texts are compared in full, so spaces and
 * line breaks in them count.
 */
#include "modalresponder.h"
#include "storage/pathtext.h"
#include "testenvironment.h"
#include "validation/filevalidator.h"
#include "validatorfixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTest>

namespace {

// Goes through UTF-8 because a narrow string given straight to std::filesystem::path is read in
// the system code page on Windows, which would spoil Cyrillic names such as the folder used below.
std::filesystem::path toPath(const QString& path)
{
    return utf8ToPath(path.toStdString());
}

// A clean file with the first n volume keys out of range.
QByteArray withBadVolumes(int count)
{
    QByteArray xml = cleanPreferences();
    const QStringList keys = {"masterVolume", "volume_micVivox", "volume_vehicles",
                              "volume_music", "volume_effects",  "volume_ambient"};
    // Each key gets its own value above 1.0, so a message shows which key it came from: a count of
    // 3 writes 2, 3 and 4. The count must not exceed the six keys, since at() does not allow an
    // index past the end.
    for (int i = 0; i < count; ++i)
        xml = withContent(xml, keys.at(i), QByteArray::number(2 + i));
    return xml;
}

} // namespace

// Every test function creates its own TestEnvironment and ModalResponder, so boxes recorded for
// one row are not counted in the next.
class ValidationGateTest : public QObject
{
    Q_OBJECT

private slots:
    void gate_data();
    void gate();
    void refusal_namesFileAndFullPath_data();
    void refusal_namesFileAndFullPath();
    void warningBox_enterAndCloseMeanNo_data();
    void warningBox_enterAndCloseMeanNo();
    void boxes_haveNoParentBlockTheApplicationAndShowPlainText();
    void texts_keepPercentSignsFromNameAndFile();
    void replacingGameFile_refusesAFileWithoutRoot_data();
    void replacingGameFile_refusesAFileWithoutRoot();
};

void ValidationGateTest::gate_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("showSuccess");
    QTest::addColumn<int>("answer"); // button pressed on the box; NoButton: no box expected
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("buttons");
    // Left empty where the default button is not compared, as for boxes with a single Ok.
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<bool>("result");

    const QString action = "Редагування конфігу";
    const QString warningTitle = "Редагування конфігу - Попередження валідації";
    // Starts with two line breaks of its own. After a list of value errors, which already ends in
    // one, the text therefore has three in a row; after "OK." it has two.
    const QString question = "\n\nПродовжити дію 'Редагування конфігу'?";
    const QString intro = "Увага! Файл 'a.xml' містить попередження:\n\n";
    const QStringList yesNo = {"No", "Yes"};
    const int none = QMessageBox::NoButton;

    // With nothing found and showSuccess off, the call returns true without opening a box.
    QTest::newRow("clean, quiet") << cleanPreferences() << false << none << ""
                                  << ""
                                  << "" << QStringList() << "" << true;
    QTest::newRow("clean, announced")
        << cleanPreferences() << true << int(QMessageBox::Ok) << "information"
        << action + " - Валідація успішна"
        << "Файл 'a.xml' успішно пройшов валідацію." << QStringList{"Ok"} << "" << true;
    // Only some absences are findings: without soundPrefs and controlMode the file still gets the
    // success box, while the rows below show that a missing devicePreferences leads to a warning.
    QTest::newRow("missing sub-sections count as clean")
        << without(preferencesWithout("soundPrefs"), "controlMode") << true << int(QMessageBox::Ok)
        << "information" << action + " - Валідація успішна"
        << "Файл 'a.xml' успішно пройшов валідацію." << QStringList{"Ok"} << "" << true;
    // showSuccess is on here, yet one box is expected in total: accepting the warning must not be
    // followed by a success message.
    QTest::newRow("missing section, Yes")
        << preferencesWithout("devicePreferences") << true << int(QMessageBox::Yes) << "warning"
        << warningTitle
        << intro + "XML: OK.\nСтруктура: Відсутня секція <devicePreferences>. \nЗначення: OK." +
               question
        << yesNo << "No" << true;
    QTest::newRow("missing section, No")
        << preferencesWithout("devicePreferences") << false << int(QMessageBox::No) << "warning"
        << warningTitle
        << intro + "XML: OK.\nСтруктура: Відсутня секція <devicePreferences>. \nЗначення: OK." +
               question
        << yesNo << "No" << false;
    QTest::newRow("three warnings")
        << withBadVolumes(3) << false << int(QMessageBox::Yes) << "warning" << warningTitle
        << intro +
               "XML: OK.\nСтруктура: OK\nЗначення: Знайдено 3 потенційних проблем.\n"
               "Приклади помилок значень:\n"
               "- <masterVolume>: '2'. Очікується [0.0, 1.0].\n"
               "- <volume_micVivox>: '3'. Очікується [0.0, 1.0].\n"
               "- <volume_vehicles>: '4'. Очікується [0.0, 1.0].\n" +
               question
        << yesNo << "No" << true;
    // One error more than the row above. The total says 4, but only the first three are listed and
    // a "- ..." line stands for the rest; with exactly three that line is absent.
    QTest::newRow("four warnings")
        << withBadVolumes(4) << false << int(QMessageBox::Yes) << "warning" << warningTitle
        << intro +
               "XML: OK.\nСтруктура: OK\nЗначення: Знайдено 4 потенційних проблем.\n"
               "Приклади помилок значень:\n"
               "- <masterVolume>: '2'. Очікується [0.0, 1.0].\n"
               "- <volume_micVivox>: '3'. Очікується [0.0, 1.0].\n"
               "- <volume_vehicles>: '4'. Очікується [0.0, 1.0].\n"
               "- ...\n" +
               question
        << yesNo << "No" << true;
    // The number of problems covers values only. The missing section is reported on the structure
    // line and does not raise the 1 to 2.
    QTest::newRow("warnings and a missing section")
        << without(withBadVolumes(1), "graphicsPreferences") << true << int(QMessageBox::No)
        << "warning" << warningTitle
        << intro +
               "XML: OK.\nСтруктура: Відсутня секція <graphicsPreferences>. \n"
               "Значення: Знайдено 1 потенційних проблем.\n"
               "Приклади помилок значень:\n"
               "- <masterVolume>: '2'. Очікується [0.0, 1.0].\n" +
               question
        << yesNo << "No" << false;
    // The position is a zero-based offset: <root> takes 0 to 5, <a> takes 6 to 8, and the closing
    // tag opens at 9, so 11 is the first letter of its name. Pressing Ok here only dismisses the
    // box, and the result stays false.
    QTest::newRow("malformed")
        << QByteArray("<root><a></root>") << true << int(QMessageBox::Ok) << "critical"
        << action + " - Помилка валідації"
        << "Не вдалося виконати дію 'Редагування конфігу'.\nФайл 'a.xml' не пройшов валідацію:\n"
           "Помилка XML: Start-end tags mismatch (позиція 11)"
        << QStringList{"Ok"} << "" << false;
}

void ValidationGateTest::gate()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, showSuccess);
    QFETCH(int, answer);
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QStringList, buttons);
    QFETCH(QString, defaultButton);
    QFETCH(bool, result);
    TestEnvironment env;
    const QString path = env.writeFile(QStringLiteral("configs/a.xml"), xml);
    ModalResponder responder;
    // Rows that expect no box queue no reply, which lets the checks below demand zero pending
    // steps for every row.
    if (answer != QMessageBox::NoButton)
        responder.press(static_cast<QMessageBox::StandardButton>(answer));

    // Blocks inside the validator while a box is open; the queued reply is what lets it return.
    QCOMPARE(FileValidator().validateBeforeAction(toPath(path), "Редагування конфігу", showSuccess),
             result);

    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(responder.pendingSteps(), 0);
    if (answer == QMessageBox::NoButton) {
        QCOMPARE(responder.seen().size(), 0);
        return;
    }
    // Has to come before constFirst(), which needs a non-empty list; on a mismatch QCOMPARE leaves
    // the function here.
    QCOMPARE(responder.seen().size(), 1);
    const SeenBox& box = responder.seen().constFirst();
    QCOMPARE(box.kind, kind);
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, buttons);
    if (!defaultButton.isEmpty())
        QCOMPARE(box.defaultButton, defaultButton);
}

void ValidationGateTest::refusal_namesFileAndFullPath_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "Restored Configs/preferences_2024_01_02_030405.xml" << false
                                  << "preferences_2024_01_02_030405.xml"
                                  << "Файл не знайдено: ";
    QTest::newRow("folder") << "User Configs/мій конфіг" << true << "мій конфіг"
                            << "Шлях не є файлом: ";
}

void ValidationGateTest::refusal_namesFileAndFullPath()
{
    QFETCH(QString, relativePath);
    QFETCH(bool, isFolder);
    QFETCH(QString, fileName);
    QFETCH(QString, reason);
    TestEnvironment env;
    const QString path = env.workDir() + "/" + relativePath;
    // Only the folder row creates anything at the path. The other row leaves it absent, so the two
    // rows reach two different reasons for refusing.
    if (isFolder)
        QVERIFY(QDir().mkpath(path));
    ModalResponder responder;
    responder.press(QMessageBox::Ok);

    QVERIFY(!FileValidator().validateBeforeAction(toPath(path), "Відновлення з копії", true));

    QCOMPARE(responder.seen().size(), 1);
    const SeenBox& box = responder.seen().constFirst();
    QCOMPARE(box.kind, QString("critical"));
    QCOMPARE(box.title, QString("Відновлення з копії - Помилка валідації"));
    // The bare name appears in the second line and the full path at the end, expected character
    // for character as it was put together above, separators included.
    QCOMPARE(box.text, "Не вдалося виконати дію 'Відновлення з копії'.\nФайл '" + fileName +
                           "' не пройшов валідацію:\n" + reason + path);
    QCOMPARE(box.buttons, QStringList{"Ok"});
}

void ValidationGateTest::warningBox_enterAndCloseMeanNo_data()
{
    QTest::addColumn<bool>("enter");
    QTest::newRow("Enter") << true;
    QTest::newRow("Escape") << false;
}

// Neither row clicks a button. Return activates the default button, which the gate rows expect to
// be No, and closing a QMessageBox counts as its escape button, which is also No in a Yes/No box.
// Both must therefore return false, so a warning is never accepted by a reflex key press.
void ValidationGateTest::warningBox_enterAndCloseMeanNo()
{
    QFETCH(bool, enter);
    TestEnvironment env;
    const QString path = env.writeFile(QStringLiteral("a.xml"), withBadVolumes(1));
    ModalResponder responder;
    if (enter)
        responder.pressKey(Qt::Key_Return);
    else
        responder.reject();

    QVERIFY(!FileValidator().validateBeforeAction(toPath(path), "Застосування конфігу", false));
    QCOMPARE(responder.seen().size(), 1);
    QCOMPARE(responder.seen().constFirst().kind, QString("warning"));
}

void ValidationGateTest::boxes_haveNoParentBlockTheApplicationAndShowPlainText()
{
    TestEnvironment env;
    const QString path = env.writeFile(QStringLiteral("a.xml"), withBadVolumes(1));
    // A visible window gives the box something it could have been attached to, so the parent check
    // is not met merely because no other widget exists.
    QWidget window;
    window.show();
    // All three start at values the checks at the end reject, so the test fails if the callback
    // never runs.
    bool parentless = false;
    Qt::WindowModality modality = Qt::NonModal;
    Qt::TextFormat format = Qt::AutoText;
    ModalResponder responder;
    // The properties are read while the box is open, as it need not outlive the validator call.
    // The click on Yes is what ends that call and makes it return true.
    responder.act([&](QWidget* box) {
        parentless = box->parentWidget() == nullptr;
        modality = box->windowModality();
        format = qobject_cast<QMessageBox*>(box)->textFormat();
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
    });

    QVERIFY(FileValidator().validateBeforeAction(toPath(path), "Перегляд налаштувань", false));
    QVERIFY(parentless);
    QCOMPARE(modality, Qt::ApplicationModal);
    QCOMPARE(format, Qt::PlainText);
}

void ValidationGateTest::texts_keepPercentSignsFromNameAndFile()
{
    TestEnvironment env;
    // The file name, the fov value and the action name all contain QString::arg place markers. If
    // the text were built by chained arg() calls, a later call would replace a marker brought in
    // by an earlier one: a file name inserted first would have its %1 overwritten by the next
    // argument.
    const QString path = env.writeFile(QStringLiteral("a%2 b%1.xml"), preferencesWith("fov", "%3"));
    ModalResponder responder;
    responder.press(QMessageBox::No);

    QVERIFY(!FileValidator().validateBeforeAction(toPath(path), "Дія %1", false));
    QCOMPARE(responder.seen().size(), 1);
    QCOMPARE(responder.seen().constFirst().title, QString("Дія %1 - Попередження валідації"));
    // Each marker must appear exactly as it was supplied, and '%3' is reported as not being a
    // number.
    QCOMPARE(responder.seen().constFirst().text,
             QString("Увага! Файл 'a%2 b%1.xml' містить попередження:\n\n"
                     "XML: OK.\nСтруктура: OK\nЗначення: Знайдено 1 потенційних проблем.\n"
                     "Приклади помилок значень:\n"
                     "- <fov>: '%3'. Очікується число.\n"
                     "\n\nПродовжити дію 'Дія %1'?"));
}

void ValidationGateTest::replacingGameFile_refusesAFileWithoutRoot_data()
{
    QTest::addColumn<bool>("replacing"); // the variant for replacing the game's file
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");

    // Shared start of the refusal texts; each row adds only its reason.
    const QString refused = "Не вдалося виконати дію 'Застосування конфігу'.\nФайл 'a.xml' не "
                            "пройшов валідацію:\n";
    const QByteArray noRoot = "<preferences><scriptsPreferences/></preferences>";
    QTest::newRow("without root, replacing")
        << true << noRoot << int(QMessageBox::Ok) << "critical"
        << refused + "Відсутній кореневий елемент <root>." << false;
    // A <root> further down does not count: it has to be the outermost element of the document.
    QTest::newRow("root nested in another element, replacing")
        << true << QByteArray("<config><root/></config>") << int(QMessageBox::Ok) << "critical"
        << refused + "Відсутній кореневий елемент <root>." << false;
    // The gate itself still offers the findings, whatever is done with the file.
    QTest::newRow("without root, the gate")
        << false << noRoot << int(QMessageBox::Yes) << "warning"
        << "Увага! Файл 'a.xml' містить попередження:\n\nXML: OK.\nСтруктура: Відсутній "
           "кореневий елемент <root>.\nЗначення: Знайдено 1 потенційних проблем.\nПриклади "
           "помилок значень:\n- Помилка: Відсутній <root> елемент для перевірки значень.\n\n\n"
           "Продовжити дію 'Застосування конфігу'?"
        << true;
    // Anything else goes through the variant as through the gate.
    QTest::newRow("missing section, replacing")
        << true << preferencesWithout("devicePreferences") << int(QMessageBox::Yes) << "warning"
        << "Увага! Файл 'a.xml' містить попередження:\n\nXML: OK.\nСтруктура: Відсутня секція "
           "<devicePreferences>. \nЗначення: OK.\n\nПродовжити дію 'Застосування конфігу'?"
        << true;
    // Broken XML is reported as a parse error, not as a missing root, even though replacing is on.
    QTest::newRow("malformed, replacing")
        << true << QByteArray("<root><a></root>") << int(QMessageBox::Ok) << "critical"
        << refused + "Помилка XML: Start-end tags mismatch (позиція 11)" << false;
    // kind and text stay empty because the test returns before comparing them when no box is
    // expected.
    QTest::newRow("clean, replacing")
        << true << cleanPreferences() << int(QMessageBox::NoButton) << ""
        << "" << true;
}

void ValidationGateTest::replacingGameFile_refusesAFileWithoutRoot()
{
    QFETCH(bool, replacing);
    QFETCH(QByteArray, xml);
    QFETCH(int, answer);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, result);
    TestEnvironment env;
    const QString path = env.writeFile(QStringLiteral("a.xml"), xml);
    ModalResponder responder;
    if (answer != QMessageBox::NoButton)
        responder.press(static_cast<QMessageBox::StandardButton>(answer));

    const FileValidator validator;
    const std::string action = "Застосування конфігу";
    // Both variants are called with showSuccess off, so the clean row must stay silent. The two
    // calls differ only in the method chosen, which lets one table set them side by side.
    QCOMPARE(replacing ? validator.validateBeforeReplacingGameFile(toPath(path), action, false)
                       : validator.validateBeforeAction(toPath(path), action, false),
             result);

    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(responder.pendingSteps(), 0);
    // Exactly one box also for a refusal: a file without root must not first be offered as a
    // warning and then refused.
    QCOMPARE(responder.seen().size(), answer == QMessageBox::NoButton ? 0 : 1);
    if (answer == QMessageBox::NoButton)
        return;
    const SeenBox& box = responder.seen().constFirst();
    QCOMPARE(box.kind, kind);
    // The title follows from kind, so the table has no column for it. Only "critical" and
    // "warning" rows get this far, since rows without a box have already returned.
    QCOMPARE(box.title,
             "Застосування конфігу - " +
                 QString(kind == "critical" ? "Помилка валідації" : "Попередження валідації"));
    QCOMPARE(box.text, text);
}

// Creates a QApplication, which the message boxes and the QWidget above need. The .moc include
// after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(ValidationGateTest)
#include "tst_validationgate.moc"
