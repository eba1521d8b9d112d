/*
 * Triggers the main window's export action and checks the result from outside: the dialogs shown,
 * the log lines, the operation records and the bytes on disk. Both tests follow one order: create
 * the environment, write the game file, build the window, queue the dialog answers, then trigger.
 * The success test compares the output with an exact expected document and reads it back through
 * the editor and validator. The failure test is table-driven and requires that no file is left in
 * the export folder.
 */
#include "app/mainwindow.h"
#include "commandtesting.h"
#include "modalresponder.h"
#include "operationlog.h"
#include "storage/configeditor.h"
#include "storage/pathtext.h"
#include "storage/safewrite.h"
#include "testenvironment.h"
#include "validation/filevalidator.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

Q_DECLARE_METATYPE(OperationRecord)

// The export of the game's settings without private data, driven through the main window.
class ExportCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void export_keepsOnlyTheKnownSettings();
    // Qt Test calls the slot with the _data suffix to fill the table, then runs the slot of the
    // same name once per row.
    void export_failuresWriteNothing_data();
    void export_failuresWriteNothing();
};

// Known settings among everything private a preferences file holds: the login, accounts, key
// bindings, servers, attributes, comments, a processing instruction and unknown elements.
static const QByteArray privateGame = R"(<?xml version="1.0" encoding="utf-8"?>
<?game-tool secret-instruction?>
<!-- secret comment: last login from 10.1.2.3 -->
<root version="secret-root-attribute">
	<login>secret-login@example.com</login>
	<loginInfo><server>secret-server</server><password>hunter2-secret</password></loginInfo>
	<scriptsPreferences>
		<soundPrefs owner="secret-attribute">
			<!-- secret comment among the settings -->
			<masterVolume owner="secret-attribute"> 0.5 </masterVolume>
			<volume_music_hangar>0.3</volume_music_hangar>
			<soundMode>1</soundMode>
			<masterVolume>0.2</masterVolume>
		</soundPrefs>
		<controlMode>
			<arcadeMode><camera><horzInvert>false</horzInvert><secretCamera>1</secretCamera></camera><secretMode>1</secretMode></arcadeMode>
			<sniperMode><camera><sensitivity>0.5</sensitivity></camera></sniperMode>
		</controlMode>
		<accounts><account name="secret-account"><filters>7</filters><favourites>secret-favourite</favourites></account></accounts>
		<keyboard><fire>secret-binding</fire></keyboard>
	</scriptsPreferences>
	<graphicsPreferences>
		<entry><label>TEXTURE_QUALITY</label><activeOption>2</activeOption><options>secret-options</options></entry>
		<graphicsSettingsVersion>3</graphicsSettingsVersion>
		<entry><label>HAVOK_ENABLED</label></entry>
		<entry><label> </label><activeOption>secret-unlabelled</activeOption></entry>
		<secretGraphics>1</secretGraphics>
	</graphicsPreferences>
	<devicePreferences>
		<windowMode>1</windowMode>
		<secretDevice>x</secretDevice>
		<gamma>1.2</gamma>
	</devicePreferences>
	<servers><server>secret-cluster</server></servers>
</root>
)";

// Compared byte for byte, so tabs, line ends and order count. The padded " 0.5 " comes out
// trimmed, and both masterVolume elements stay, in source order. graphicsSettingsVersion moves
// ahead of the entries, an entry without activeOption gains an empty one, and the entry with a
// blank label is dropped.
static const QByteArray expectedExport =
    "<?xml version=\"1.0\"?>\n"
    "<root>\n"
    "\t<scriptsPreferences>\n"
    "\t\t<soundPrefs>\n"
    "\t\t\t<masterVolume>0.5</masterVolume>\n"
    "\t\t\t<soundMode>1</soundMode>\n"
    "\t\t\t<masterVolume>0.2</masterVolume>\n"
    "\t\t</soundPrefs>\n"
    "\t\t<controlMode>\n"
    "\t\t\t<arcadeMode>\n"
    "\t\t\t\t<camera>\n"
    "\t\t\t\t\t<horzInvert>false</horzInvert>\n"
    "\t\t\t\t</camera>\n"
    "\t\t\t</arcadeMode>\n"
    "\t\t\t<sniperMode>\n"
    "\t\t\t\t<camera>\n"
    "\t\t\t\t\t<sensitivity>0.5</sensitivity>\n"
    "\t\t\t\t</camera>\n"
    "\t\t\t</sniperMode>\n"
    "\t\t</controlMode>\n"
    "\t</scriptsPreferences>\n"
    "\t<graphicsPreferences>\n"
    "\t\t<graphicsSettingsVersion>3</graphicsSettingsVersion>\n"
    "\t\t<entry>\n"
    "\t\t\t<label>TEXTURE_QUALITY</label>\n"
    "\t\t\t<activeOption>2</activeOption>\n"
    "\t\t</entry>\n"
    "\t\t<entry>\n"
    "\t\t\t<label>HAVOK_ENABLED</label>\n"
    "\t\t\t<activeOption />\n"
    "\t\t</entry>\n"
    "\t</graphicsPreferences>\n"
    "\t<devicePreferences>\n"
    "\t\t<windowMode>1</windowMode>\n"
    "\t\t<gamma>1.2</gamma>\n"
    "\t</devicePreferences>\n"
    "</root>\n";

static const QString title = QStringLiteral("Експорт налаштувань");

// Resolved on each call rather than once at start-up, so the path follows the current directory of
// the running test.
static QString userConfigs()
{
    return QDir::current().absoluteFilePath(QStringLiteral("User Configs"));
}

// Directly connected slots run inside trigger(), so dialog answers must be queued before this call
// and results can be checked right after it. The action is found by its object name, which must
// match the one set in the window.
static void exportSettings(MainWindow& window)
{
    window.findChild<QAction*>(QStringLiteral("exportSettingsAction"))->trigger();
}

void ExportCommandTest::export_keepsOnlyTheKnownSettings()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(privateGame);
    MainWindow window;
    const QString target = userConfigs() + QStringLiteral("/для друга.xml");
    QString suggested;
    ModalResponder responder;
    // Answers are used in the order the dialogs appear: first the file dialog, then the
    // information box.
    responder
        .act([&](QWidget* widget) {
            // This is the name field of Qt's own file dialog; a native dialog has no such child.
            // The suggested name is read before it is overwritten.
            auto* edit = widget->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            suggested = edit->text();
            edit->setText(target);
            // accept() is protected in QFileDialog but public in QDialog, so the call goes through
            // the base type; being virtual, it still runs the file dialog's version.
            static_cast<QDialog*>(qobject_cast<QFileDialog*>(widget))->accept();
        })
        .press(QMessageBox::Ok);

    exportSettings(window);

    QCOMPARE(responder.unexpected().size(), 0);
    // Only the file name is expected here, not its folder, and the same sentence must appear in
    // both the box and the log.
    const QString done =
        QStringLiteral("Налаштування експортовано без особистих даних: для друга.xml");
    QCOMPARE(boxesSeen(responder), (QStringList{"file|" + title, "information|" + title}));
    QCOMPARE(responder.seen()[0].text, userConfigs());
    QCOMPARE(responder.seen()[0].filters, QStringList{"XML files (*.xml)"});
    // The digits depend on the clock, so only the shape is checked, for example
    // settings_2024_01_31_235959.xml.
    QVERIFY2(QRegularExpression(QStringLiteral("^settings_\\d{4}_\\d{2}_\\d{2}_\\d{6}\\.xml$"))
                 .match(suggested)
                 .hasMatch(),
             qPrintable(suggested));
    QCOMPARE(responder.seen()[1].text, done);
    QCOMPARE(commandLogLines(window), QStringList{done});
    QCOMPARE(commandRecords(),
             (QList<OperationRecord>{record("MainWindow::ExportSettings", true, "для друга.xml")}));

    const QByteArray exported = readBytes(target);
    QCOMPARE(exported, expectedExport);
    // Guards the privacy rule separately from the exact comparison, in case the expected document
    // is edited. The last marker is "<?game" because a plain "<?" would also match the XML
    // declaration.
    for (const char* marker : {"secret", "hunter2", "10.1.2.3", "owner", "volume_music_hangar",
                               "login", "<!--", "<?game"})
        QVERIFY2(!exported.contains(marker), marker);

    // Read back, the export holds exactly the source's known settings; it validates with the
    // structure "OK" and no value warning the source did not have.
    const ConfigEditor editor;
    // The file name is Cyrillic, so the UTF-8 bytes are converted explicitly instead of relying on
    // the platform's narrow encoding.
    const std::filesystem::path exportedPath = utf8ToPath(target.toStdString());
    const std::filesystem::path gamePath = utf8ToPath(game.toStdString());
    QVERIFY(editor.getFilteredSettings(exportedPath) == editor.getFilteredSettings(gamePath));
    FileValidator validator;
    const ValidationResult result = validator.validateFile(exportedPath);
    QVERIFY(result.xmlValid);
    QCOMPARE(result.structureMessage, std::string("OK"));
    const std::vector<std::string> sourceWarnings = validator.validateFile(gamePath).valueWarnings;
    // The export may have fewer warnings than the source, but each one it has must occur exactly
    // once in the source's list.
    for (const std::string& warning : result.valueWarnings)
        QVERIFY2(std::count(sourceWarnings.begin(), sourceWarnings.end(), warning) == 1,
                 warning.c_str());
    // Exporting must leave the game file itself untouched.
    QCOMPARE(readBytes(game), privateGame);
}

void ExportCommandTest::export_failuresWriteNothing_data()
{
    // Selects the branches the test takes while preparing the failure.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("text"); // empty: cancelled; %1 the game file's path
    QTest::addColumn<QString>("details");

    // No file dialog is expected in this row or the next: the export has to fail before the user
    // is asked for a target.
    QTest::newRow("no game file") << "noGame" << QStringList{"warning|" + title}
                                  << "Файл налаштувань гри не знайдено."
                                  << "Game settings file not found";
    // The path stays a placeholder because the environment that supplies it is created later,
    // inside each row's run.
    const QString malformed =
        QStringLiteral("Помилка завантаження XML: Start-end tags mismatch у файлі %1");
    QTest::newRow("game file not readable")
        << "malformed" << QStringList{"warning|" + title} << malformed << malformed;
    QTest::newRow("save dialog cancelled")
        << "cancel" << QStringList{"file|" + title} << QString() << QString();
    // The text is only a prefix here, and details stays empty because the test takes the reason
    // from the message shown.
    QTest::newRow("write fails") << "writeFails" << QStringList{"file|" + title, "warning|" + title}
                                 << "Не вдалося експортувати налаштування: "
                                 << "";
}

void ExportCommandTest::export_failuresWriteNothing()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, boxes);
    QFETCH(QString, text);
    QFETCH(QString, details);
    TestEnvironment env;
    QString game;
    // Without a game file the path stays empty. In the malformed text, </b> closes <a>, which
    // gives the tag mismatch the row expects.
    if (setup != QLatin1String("noGame"))
        game = env.writeGameFile(setup == QLatin1String("malformed") ? "<root><a></b></root>"
                                                                     : privateGame);
    MainWindow window;
    ModalResponder responder;
    if (setup == QLatin1String("cancel"))
        responder.reject();
    else if (setup == QLatin1String("writeFails"))
        responder.chooseFile(userConfigs() + QStringLiteral("/out.xml"));
    // Queued for every row; after a cancelled dialog no message box follows, so there it goes
    // unused.
    responder.press(QMessageBox::Ok);
    // Set only now, so that nothing written during the setup above can run into the fault.
    if (setup == QLatin1String("writeFails"))
        safewrite_testing::injectFault(safewrite_testing::Fault::Write);

    exportSettings(window);
    // Reset before the checks, because a failed QCOMPARE returns at once and would leave the fault
    // active for the next row.
    safewrite_testing::injectFault(safewrite_testing::Fault::None);

    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(boxesSeen(responder), boxes);
    text.replace(QStringLiteral("%1"), game);
    details.replace(QStringLiteral("%1"), game);
    // Only the cancelled row has an empty text. Cancelling is logged but leaves no operation
    // record.
    if (text.isEmpty()) {
        QCOMPARE(commandLogLines(window), QStringList{"Експорт скасовано."});
        QCOMPARE(commandRecords(), QList<OperationRecord>());
    } else if (setup == QLatin1String("writeFails")) {
        // The system's reason follows the prefix.
        const QString shown = responder.seen().last().text;
        QVERIFY2(shown.startsWith(text) && shown.size() > text.size(), qPrintable(shown));
        QCOMPARE(commandLogLines(window), QStringList{shown});
        // The record holds the reason without the prefix: if the message is the prefix followed by
        // "X", mid() yields "X".
        QCOMPARE(commandRecords(), (QList<OperationRecord>{record("MainWindow::ExportSettings",
                                                                  false, shown.mid(text.size()))}));
    } else {
        QCOMPARE(responder.seen().last().text, text);
        QCOMPARE(commandLogLines(window), QStringList{text});
        QCOMPARE(commandRecords(),
                 (QList<OperationRecord>{record("MainWindow::ExportSettings", false, details)}));
    }
    // Hidden files are listed too, so a leftover temporary file with a dot name would also fail
    // the test. A folder that was never created gives an empty list and passes.
    QCOMPARE(QDir(userConfigs()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(ExportCommandTest)
#include "tst_exportcommand.moc"
