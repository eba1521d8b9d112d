/*
 * Clicks the main window's own buttons on damaged, huge, missing or locked files and compares the
 * dialogs that appear with lists built beforehand. The data functions turn a command and an input
 * name into expected boxes, each one string, with placeholders for paths known only at run time. A
 * test then writes the files, queues one answer per expected dialog in a ModalResponder, clicks,
 * and fills in the placeholders. The answers must be queued before the click, because the click
 * returns only after the command has finished with its dialogs. Afterwards the bytes on disk are
 * compared too.
 */
#include "app/mainwindow.h"
#include "modalresponder.h"
#include "testenvironment.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <system_error>

// Files a user can really hand the program, through every main-window command that reads one:
// each ends in a clear message, and neither the chosen file nor the game's file is damaged.
class BadInputsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data: it calls that first,
    // then runs the test once per row, so QFETCH names and types must match the columns.
    void chosenFile_data();
    void chosenFile();
    void gameFile_data();
    void gameFile();
    void unwritableTarget_data();
    void unwritableTarget();
    void vanishedWhileAsked_data();
    void vanishedWhileAsked();
    // Has no data function, so it runs once.
    void edit_valuesLeftAloneKeepTheirBytes();
};

namespace {

// Every chosen file gets this name, whatever its folder, so the expected titles and texts can be
// built before a path exists.
const QString kName = QStringLiteral("c.xml");

// How the validator sees an input: refused with an XML message, clean, or with one value warning.
struct Verdict
{
    // The kind decides more than the check's own box: after Refused a command stops, while after
    // Clean and Warned the later boxes of that command are expected as well.
    enum Kind
    {
        Refused,
        Clean,
        Warned,
    } kind;
    // Pasted into the expected box text, and may still hold placeholders that filled() resolves in
    // the test. It is empty for Clean.
    QString message;
};

// {path} stands for the chosen file's path, {game} for the game's file.
Verdict verdictFor(const QString& input)
{
    if (input == QLatin1String("empty"))
        return {Verdict::Refused,
                QStringLiteral("Помилка XML: No document element found (позиція 0)")};
    // The position is where the parser gave up. It equals the input's length, 45 bytes here and 0
    // for the empty file, so changing the binary sample's size means changing this number.
    if (input == QLatin1String("binary"))
        return {Verdict::Refused,
                QStringLiteral("Помилка XML: No document element found (позиція 45)")};
    if (input == QLatin1String("vanished"))
        return {Verdict::Refused, QStringLiteral("Файл не знайдено: {path}")};
    if (input == QLatin1String("folder"))
        return {Verdict::Refused, QStringLiteral("Шлях не є файлом: {path}")};
    if (input == QLatin1String("gameFolder"))
        return {Verdict::Refused, QStringLiteral("Шлях не є файлом: {game}")};
    // The value is 4 MB of sevens, but the message quotes just the first 100 characters and an
    // ellipsis.
    if (input == QLatin1String("hugeValue"))
        return {Verdict::Warned, QStringLiteral("<masterVolume>: '") +
                                     QString(100, QLatin1Char('7')) +
                                     QStringLiteral("…'. Очікується число.")};
    // Each of the two stray bytes decodes to one replacement character, hence two of them after
    // 0.5.
    if (input == QLatin1String("invalidUtf8"))
        return {Verdict::Warned,
                QStringLiteral("<masterVolume>: '0.5\uFFFD\uFFFD'. Очікується число.")};
    // huge, deep and utf16 end up here: they are unusual in size, nesting or encoding, yet must be
    // accepted without a warning.
    return {Verdict::Clean, QString()};
}

// The inputs below are made by editing this file's bytes, so they depend on its exact text, tabs
// and line endings.
QByteArray realistic()
{
    return readBytes(testDataPath(QStringLiteral("preferences_realistic.xml")));
}

// The realistic file with extra content just before its closing tag.
QByteArray realisticWith(const QByteArray& extra)
{
    QByteArray bytes = realistic();
    // The last closing tag is the insertion point, so the extra lands inside the root after all
    // known sections. It must be balanced XML itself for the result to stay well-formed.
    const qsizetype end = bytes.lastIndexOf("</root>");
    return bytes.insert(end, extra);
}

// Gives the same bytes for the same name on each call. The tests write them to disk and keep them
// to compare with what is there afterwards.
QByteArray inputBytes(const QString& input)
{
    if (input == QLatin1String("empty"))
        return QByteArray();
    // The length is given because the data holds zero bytes, at the first of which a plain C
    // string would end. The literal is split before the 'a' because "\xffa" would be read as a
    // single hex escape.
    if (input == QLatin1String("binary")) // a small PNG image
        return QByteArray(
            "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1f\xf3\xff"
            "a\0\0\0\0IEND\xae\x42\x60\x82",
            45);
    if (input == QLatin1String("huge")) {
        // 50 MB of a section the program does not know, in elements of 1 KB.
        const QByteArray item = "<item>" + QByteArray(1024 - 15, 'x') + "</item>\r\n";
        // An item is exactly 1024 bytes: 15 for the two tags and the line break, the rest filler.
        QByteArray padding = "<replayCache>\r\n";
        // The opening line is 15 bytes, so after 51200 items the size is 52428815 and the loop
        // stops, 15 bytes past 50 MB. The 64 spare bytes cover that, so the loop never
        // reallocates.
        padding.reserve(50 * 1024 * 1024 + 64);
        while (padding.size() < 50 * 1024 * 1024)
            padding += item;
        return realisticWith(padding + "</replayCache>\r\n");
    }
    if (input == QLatin1String("deep")) {
        // Far deeper than any recursion over the tree could go on an ordinary stack.
        const int depth = 200000;
        // All opening tags come before all closing ones, which nests the elements 200000 deep
        // instead of making them siblings.
        return realisticWith(QByteArray("<n>").repeated(depth) +
                             QByteArray("</n>").repeated(depth));
    }
    if (input == QLatin1String("hugeValue")) {
        // A checked setting of 4 MB: its warning must not become a box of megabytes.
        QByteArray bytes = realistic();
        // The search text must match the test file byte for byte, tabs included. When it is not
        // found, replace() changes nothing, the input stays clean, and the rows expecting a
        // warning fail.
        bytes.replace("<masterVolume>\t0.500000\t</masterVolume>",
                      "<masterVolume>" + QByteArray(4 << 20, '7') + "</masterVolume>");
        return bytes;
    }
    if (input == QLatin1String("invalidUtf8")) {
        // A checked value and a shown value, each carrying bytes that are not UTF-8.
        QByteArray bytes = realistic();
        bytes.replace("<masterVolume>\t0.500000\t</masterVolume>",
                      "<masterVolume>0.5\xff\xfe</masterVolume>");
        // The label is part of the search text so that just this setting's activeOption is hit.
        // The new value is the first two bytes of a three-byte UTF-8 sequence. verdictFor() still
        // counts one warning, so this value is not expected to be reported.
        bytes.replace("<label>\tRENDER_PIPELINE\t</label>\r\n\t\t\t<activeOption>\t0\t",
                      "<label>\tRENDER_PIPELINE\t</label>\r\n\t\t\t<activeOption>\t\xe2\x82\t");
        return bytes;
    }
    if (input == QLatin1String("utf16")) {
        // The leading byte order mark tells a reader which way round the 16-bit units are, since
        // utf16() gives them in the machine's own order. The length is in bytes, two per unit, and
        // QByteArray copies them before the local string goes away.
        const QString text = QChar(0xFEFF) + QString::fromLatin1(realistic());
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    return realistic(); // vanished and folder start as an ordinary file
}

// Expected and seen dialogs both go through this form, so comparing two string lists checks kind,
// title, text and order at once. The tests also pick their answers by the prefix, such as
// "warning|".
QString box(const QString& kind, const QString& title, const QString& text)
{
    return kind + QLatin1Char('|') + title + QLatin1Char('|') + text;
}

// The boxes of the pre-action check; a warning is answered Yes.
QStringList gateBoxes(const QString& action, const QString& fileName, const Verdict& verdict,
                      bool showSuccess)
{
    // Gives one box or none, so callers can append their later boxes directly.
    switch (verdict.kind) {
    case Verdict::Refused:
        return {box("critical", action + " - Помилка валідації",
                    "Не вдалося виконати дію '" + action + "'.\nФайл '" + fileName +
                        "' не пройшов валідацію:\n" + verdict.message)};
    case Verdict::Warned:
        // The count of 1 is fixed in the text, so an input described as Warned must cause exactly
        // one value warning.
        return {box("warning", action + " - Попередження валідації",
                    "Увага! Файл '" + fileName +
                        "' містить попередження:\n\nXML: OK.\nСтруктура: OK\nЗначення: Знайдено 1 "
                        "потенційних проблем.\nПриклади помилок значень:\n- " +
                        verdict.message + "\n\n\nПродовжити дію '" + action + "'?")};
    case Verdict::Clean:
        break;
    }
    // Most callers expect a clean file to pass silently. The backup component's check before a
    // restore is the one that announces success.
    if (!showSuccess)
        return {};
    return {box("information", action + " - Валідація успішна",
                "Файл '" + fileName + "' успішно пройшов валідацію.")};
}

// show, edit and apply share the last title, as they all pick a user's config.
QString chooserTitle(const QString& command)
{
    if (command == QLatin1String("validate"))
        return QStringLiteral("Виберіть файл для валідації");
    if (command == QLatin1String("restore"))
        return QStringLiteral("Виберіть файл резервної копії");
    return QStringLiteral("Виберіть конфіг користувача");
}

// The test writes the chosen file here. Except for validate, it is also the folder in which the
// file dialog is expected to open.
QString folderFor(const QString& command)
{
    if (command == QLatin1String("validate"))
        return QStringLiteral("Anywhere");
    if (command == QLatin1String("restore"))
        return QStringLiteral("Restored Configs");
    return QStringLiteral("User Configs");
}

// Gives the object name that findChild() looks up in the window. createBackup is the command that
// falls through to the last line.
const char* buttonFor(const QString& command)
{
    if (command == QLatin1String("validate"))
        return "validateConfigButton";
    if (command == QLatin1String("show"))
        return "showConfigButton";
    if (command == QLatin1String("edit"))
        return "editConfigButton";
    if (command == QLatin1String("apply"))
        return "changeConfigButton";
    if (command == QLatin1String("restore"))
        return "restoreBackupButton";
    if (command == QLatin1String("showCurrent"))
        return "checkCurrentConfigButton";
    return "createBackupButton";
}

// Everything a command shows for a chosen file, after its file dialog.
QStringList chosenFileBoxes(const QString& command, const Verdict& verdict)
{
    const bool refused = verdict.kind == Verdict::Refused;
    // validate reports in a result box of its own instead of the check that precedes the other
    // commands, so gateBoxes() is not used.
    if (command == QLatin1String("validate")) {
        const QString title = "Результат валідації: " + kName;
        if (refused)
            return {box("critical", title, "Помилка: Некоректний XML. " + verdict.message + "\n")};
        if (verdict.kind == Verdict::Warned)
            return {box("information", title,
                        "XML: OK. Структура: OK. Значення: 1 попереджень.\n\nПопередження "
                        "значень:\n- " +
                            verdict.message + "\n")};
        return {box("information", title, "XML: OK. Структура: OK. Значення: OK.\n")};
    }
    if (command == QLatin1String("show"))
        return gateBoxes("Перегляд налаштувань", kName, verdict, false);
    if (command == QLatin1String("edit")) {
        QStringList boxes = gateBoxes("Редагування конфігу", kName, verdict, false);
        // The editor is expected only after an accepted file, and is recorded with an empty text.
        if (!refused)
            boxes << box("ConfigEditDialog", "Редагування: " + kName, QString());
        return boxes;
    }
    if (command == QLatin1String("apply")) {
        QStringList boxes = gateBoxes("Застосування конфігу", kName, verdict, false);
        if (!refused)
            boxes << box("information", "Застосування конфігу",
                         "Конфіг '" + kName + "' успішно застосовано до гри.");
        return boxes;
    }
    // restore: the window's check, then the backup component's own
    QStringList boxes = gateBoxes("Відновлення з копії", kName, verdict, false);
    // The file is checked twice. A clean one gives two boxes, the second check's success and the
    // final message; a warned one gives three, with the question asked twice; a refused one stops
    // after the first box.
    if (!refused)
        boxes << gateBoxes("Відновлення з резервної копії (перевірка джерела)", kName, verdict,
                           true)
              << box("information", "Відновлення завершено",
                     "Конфігурацію успішно відновлено з: " + kName);
    return boxes;
}

// Keeps the order in which the dialogs appeared, which the comparisons rely on.
QStringList seenBoxes(const ModalResponder& responder)
{
    QStringList boxes;
    for (const SeenBox& seen : responder.seen())
        boxes << box(seen.kind, seen.title, seen.text);
    return boxes;
}

// The settings view is not among the responder's boxes, so it is looked for among the window's
// children. Hidden dialogs are skipped, since a child may exist without being open.
QList<QDialog*> openViews(const MainWindow& window)
{
    QList<QDialog*> views;
    for (QDialog* dialog : window.findChildren<QDialog*>(QStringLiteral("settingsViewDialog")))
        if (dialog->isVisible())
            views << dialog;
    return views;
}

// Picks path in the file dialog, then does to the file whatever happens to it before the
// command gets to read it.
ModalResponder::Action choose(const QString& path, const QString& input)
{
    // Path and input are captured by value because this runs during the later click, long after
    // choose() has returned.
    return [path, input](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        // If some other dialog comes first, closing it lets the command go on, and the comparison
        // of the boxes then shows the difference.
        if (dialog == nullptr) {
            widget->close();
            return;
        }
        // This child belongs to Qt's own file dialog; a native one has no such widget to fill in.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
        // Happens after accept() so that the dialog still finds an ordinary file to pick. For a
        // folder the file must go first, as mkdir() cannot create a directory over it.
        if (input == QLatin1String("vanished") || input == QLatin1String("folder"))
            QFile::remove(path);
        if (input == QLatin1String("folder"))
            QDir().mkdir(path);
    };
}

// In the editor: change the master volume, then save.
void changeAndSave(QWidget* dialog)
{
    auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("settingsTreeWidget"));
    // The top level holds the categories and their children the settings. A row is recognised by
    // the key stored in column 0, not by its visible text; column 1 holds the value. All other
    // rows stay as loaded.
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j) {
            QTreeWidgetItem* row = tree->topLevelItem(i)->child(j);
            if (row->data(0, Qt::UserRole).toString() == QLatin1String("masterVolume"))
                row->setText(1, QStringLiteral("0.7"));
        }
    dialog->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
}

// The wording of what() differs between standard libraries, so the expected text comes from an
// exception built with the same prefix, path and error code instead of a fixed string.
QString fileSystemError(const char* what, const QString& path, std::errc error)
{
    return QString::fromUtf8(
        std::filesystem::filesystem_error(what, std::filesystem::u8path(path.toStdString()),
                                          std::make_error_code(error))
            .what());
}

// Works on its own copy, so the row's template stays intact. A text without placeholders comes
// back unchanged.
QString filled(QString text, const QString& path, const QString& game)
{
    return text.replace(QLatin1String("{path}"), path).replace(QLatin1String("{game}"), game);
}

// The volume of 0.9 differs from the 0.5 in the realistic file, so an old game file can be told
// from a replaced one by its bytes.
const QByteArray kOldGameFile =
    "<root><scriptsPreferences><soundPrefs><masterVolume>0.9</masterVolume></soundPrefs>"
    "<controlMode/></scriptsPreferences><graphicsPreferences/><devicePreferences/></root>\n";

// Nine inputs with five commands make 45 rows. gameFolder is absent because it concerns the game's
// path, not the chosen one.
const QStringList kChosenInputs = {"empty",       "binary", "huge",     "deep",  "hugeValue",
                                   "invalidUtf8", "utf16",  "vanished", "folder"};

} // namespace

void BadInputsTest::chosenFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("boxes"); // after the file dialog
    QTest::addColumn<bool>("gameReplaced"); // by the chosen file's bytes
    QTest::addColumn<QString>("view");      // the settings view's title, empty: none opens

    for (const QString command : {"validate", "show", "edit", "apply", "restore"}) {
        for (const QString& input : kChosenInputs) {
            const Verdict verdict = verdictFor(input);
            // A warned file counts as accepted because its question is answered Yes. So "apply:
            // invalidUtf8" expects the game's file to be replaced, while "apply: binary" expects
            // it untouched.
            const bool accepted = verdict.kind != Verdict::Refused;
            QTest::addRow("%s: %s", qPrintable(command), qPrintable(input))
                << command << input << chosenFileBoxes(command, verdict)
                << (accepted &&
                    (command == QLatin1String("apply") || command == QLatin1String("restore")))
                << (accepted && command == QLatin1String("show") ? "Конфіг Користувача: " + kName
                                                                 : QString());
        }
    }
}

void BadInputsTest::chosenFile()
{
    QFETCH(QString, command);
    QFETCH(QString, input);
    QFETCH(QStringList, boxes);
    QFETCH(bool, gameReplaced);
    QFETCH(QString, view);
    // Declared before the window and so destroyed after it. The game's file is also in place
    // before the window is created.
    TestEnvironment env;
    const QString game = env.writeGameFile(kOldGameFile);
    MainWindow window;
    const QByteArray bytes = inputBytes(input);
    const QString path = env.writeFile(folderFor(command) + QLatin1Char('/') + kName, bytes);

    ModalResponder responder;
    // Answers are used in the order in which the dialogs come up, so the file dialog's action is
    // queued before those for the command's own boxes.
    responder.act(choose(path, input));
    for (const QString& expected : std::as_const(boxes)) {
        if (expected.startsWith(QLatin1String("warning|")))
            responder.press(QMessageBox::Yes);
        else if (expected.startsWith(QLatin1String("ConfigEditDialog|")))
            responder.reject(); // looked at, not saved
        else
            responder.press(QMessageBox::Ok);
    }

    // Runs the whole command, including the dialogs and the answers queued above.
    window.findChild<QPushButton*>(QLatin1String(buttonFor(command)))->click();

    // The file dialog names the folder it opened in.
    const QString startFolder = command == QLatin1String("validate")
                                    ? QDir::currentPath()
                                    : QDir::current().absoluteFilePath(folderFor(command));
    // validate opens in the current directory although its file lies in a subfolder; that works
    // because choose() enters a full path. The other commands open in the folder that holds the
    // file.
    QStringList expected = {box("file", chooserTitle(command), startFolder)};
    for (const QString& text : std::as_const(boxes))
        expected << filled(text, path, game);
    // Compares the complete list, so a missing, additional or reordered box fails as well as a
    // wrong text.
    QCOMPARE(seenBoxes(responder), expected);
    QCOMPARE(responder.unexpected().size(), 0);

    const QList<QDialog*> views = openViews(window);
    QCOMPARE(views.size(), view.isEmpty() ? 0 : 1);
    if (!view.isEmpty()) {
        QCOMPARE(views.first()->windowTitle(), view);
        // All four categories of the realistic file came through, whatever surrounds them.
        QCOMPARE(views.first()->findChild<QTreeWidget*>()->topLevelItemCount(), 4);
    }

    // For these two inputs the path was changed on purpose, so the check is that the command has
    // not put a file back there.
    if (input == QLatin1String("vanished"))
        QVERIFY(!QFileInfo::exists(path));
    else if (input == QLatin1String("folder"))
        QVERIFY(QFileInfo(path).isDir());
    else
        QVERIFY2(readBytes(path) == bytes, "the chosen file changed");
    // A replacement must be a byte-for-byte copy: even the UTF-16 file and the one with invalid
    // UTF-8 arrive in the game unconverted.
    QVERIFY2(readBytes(game) == (gameReplaced ? bytes : kOldGameFile),
             gameReplaced ? "the game's file is not a copy of the chosen one"
                          : "the game's file changed");
}

void BadInputsTest::gameFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("view");

    const QString backupCheck = QStringLiteral("Створення резервної копії (перевірка джерела)");
    // There is no file dialog for these commands, hence no vanished or folder input; gameFolder
    // puts a directory at the game's own path instead. Seven inputs with two commands make 14
    // rows.
    const QStringList inputs = {"empty",       "binary", "huge",      "deep",
                                "invalidUtf8", "utf16",  "gameFolder"};
    for (const QString& input : inputs) {
        const Verdict verdict = verdictFor(input);
        const bool refused = verdict.kind == Verdict::Refused;
        QTest::addRow("show current: %s", qPrintable(input))
            << "showCurrent" << input
            << gateBoxes("Перегляд налаштувань", "preferences.xml", verdict, false)
            << (refused ? QString() : QStringLiteral("Поточний Конфіг Гри: preferences.xml"));

        // A refused source gives two boxes, the check's and then the backup's own failure. A clean
        // one gives just the success box, and a warned one the question followed by success.
        QStringList backupBoxes = gateBoxes(backupCheck, "preferences.xml", verdict, false);
        backupBoxes << (refused ? box("warning", "Помилка резервного копіювання",
                                      "Помилка створення резервної копії: Перевірка "
                                      "файлу-джерела перед резервним копіюванням не пройдена або "
                                      "скасована.")
                                : box("information", "Резервне копіювання",
                                      "Резервну копію успішно створено: {backup}"));
        QTest::addRow("create backup: %s", qPrintable(input))
            << "createBackup" << input << backupBoxes << QString();
    }
}

void BadInputsTest::gameFile()
{
    QFETCH(QString, command);
    QFETCH(QString, input);
    QFETCH(QStringList, boxes);
    QFETCH(QString, view);
    TestEnvironment env;
    const QString game = env.gamePreferencesPath();
    QByteArray bytes;
    // Creates a directory, with any missing parents, at the path where the game's file belongs.
    // bytes stays empty and is not compared in that case.
    if (input == QLatin1String("gameFolder")) {
        QVERIFY(QDir().mkpath(game));
    } else {
        bytes = inputBytes(input);
        env.writeGameFile(bytes);
    }
    MainWindow window;
    const QDir backups(QDir::current().absoluteFilePath(QStringLiteral("Restored Configs")));

    ModalResponder responder;
    // The warning's title is what separates a question to be answered Yes from a plain message.
    for (const QString& expected : std::as_const(boxes))
        responder.press(expected.contains(QStringLiteral("Попередження валідації"))
                            ? QMessageBox::Yes
                            : QMessageBox::Ok);

    window.findChild<QPushButton*>(QLatin1String(buttonFor(command)))->click();

    // Hidden files are listed too, so a leftover of a failed backup would be counted.
    const QStringList made = backups.entryList(QDir::Files | QDir::Hidden);
    // The backup's name is known only after the run, so it is filled in here. value(0) gives an
    // empty string when no file was made, where first() would need a non-empty list.
    for (QString& text : boxes)
        text = filled(text, QString(), game).replace(QLatin1String("{backup}"), made.value(0));
    QCOMPARE(seenBoxes(responder), boxes);
    QCOMPARE(responder.unexpected().size(), 0);

    const QList<QDialog*> views = openViews(window);
    QCOMPARE(views.size(), view.isEmpty() ? 0 : 1);
    if (!view.isEmpty())
        QCOMPARE(views.first()->windowTitle(), view);

    // show current on a clean file has no boxes at all, so the list is tested for emptiness before
    // last(). The failure box starts with "warning|" and does not match.
    const bool backedUp =
        !boxes.isEmpty() && boxes.last().startsWith(QStringLiteral("information|Резервне"));
    // Holds for refused sources as well: no backup file may be left behind by them.
    QCOMPARE(made.size(), backedUp ? 1 : 0);
    if (backedUp)
        QVERIFY2(readBytes(backups.filePath(made.first())) == bytes,
                 "the backup is not a copy of the game's file");
    if (input == QLatin1String("gameFolder"))
        QVERIFY(QFileInfo(game).isDir());
    else
        QVERIFY2(readBytes(game) == bytes, "the game's file changed");
}

void BadInputsTest::unwritableTarget_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("boxes"); // after the file dialog

    // {denied} and {folder} stand for system error texts that include the game's path, so the test
    // can build them only when it runs.
    const QString apply = QStringLiteral("Помилка застосування конфігу: Помилка файлової системи "
                                         "при застосуванні конфігу: ");
    const QString restore = QStringLiteral("Помилка відновлення з копії: Помилка файлової системи "
                                           "при відновленні з копії: ");
    // The chosen file is the unmodified realistic one, so the restore passes its check with this
    // box and fails afterwards, when the game's file is to be replaced.
    const QString restoreCheck =
        box("information", "Відновлення з резервної копії (перевірка джерела) - Валідація успішна",
            "Файл '" + kName + "' успішно пройшов валідацію.");

    QTest::newRow("apply: read-only game file")
        << "apply"
        << "readOnlyGame"
        << QStringList{box("warning", "Помилка застосування", apply + "{denied}")};
    QTest::newRow("apply: game file is a folder")
        << "apply"
        << "gameFolder" << QStringList{box("warning", "Помилка застосування", apply + "{folder}")};
    QTest::newRow("restore: read-only game file")
        << "restore"
        << "readOnlyGame"
        << QStringList{restoreCheck, box("warning", "Помилка відновлення", restore + "{denied}")};
    QTest::newRow("restore: game file is a folder")
        << "restore"
        << "gameFolder"
        << QStringList{restoreCheck, box("warning", "Помилка відновлення", restore + "{folder}")};
    // The editor opens normally; the failure comes only when the change is saved.
    QTest::newRow("edit: read-only chosen file")
        << "edit"
        << "readOnlyChosen"
        << QStringList{box("ConfigEditDialog", "Редагування: " + kName, QString()),
                       box("warning", "Помилка збереження",
                           "Помилка збереження змін у файл '" + kName +
                               "': Не вдалося зберегти зміни у файл: {path}")};
}

void BadInputsTest::unwritableTarget()
{
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(QStringList, boxes);
    TestEnvironment env;
    const QString game = env.gamePreferencesPath();
    if (target == QLatin1String("gameFolder"))
        QVERIFY(QDir().mkpath(game));
    else
        env.writeGameFile(kOldGameFile);
    MainWindow window;
    const QByteArray bytes = realistic();
    const QString path = env.writeFile(folderFor(command) + QLatin1Char('/') + kName, bytes);
    // The path under test: its permissions and its folder are examined at the end. For gameFolder
    // it is the directory itself.
    const QString locked = target == QLatin1String("readOnlyChosen") ? path : game;
    // Only the file loses its write permission, not its folder. On Unix a new file could still be
    // renamed over it, so the refusal must come from the program's own respect for the permission.
    if (target != QLatin1String("gameFolder"))
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup));
    // Read back instead of reusing the value just set, since Qt may report further flags, such as
    // those for the current user.
    const QFile::Permissions permissions = QFile::permissions(locked);

    ModalResponder responder;
    // The empty input name leaves the picked file as it is.
    responder.act(choose(path, QString()));
    for (const QString& expected : std::as_const(boxes)) {
        if (expected.startsWith(QLatin1String("ConfigEditDialog|")))
            responder.act(changeAndSave);
        else
            responder.press(QMessageBox::Ok);
    }

    window.findChild<QPushButton*>(QLatin1String(buttonFor(command)))->click();

    QStringList expected;
    for (QString text : std::as_const(boxes))
        expected << filled(text, path, game)
                        .replace(QLatin1String("{denied}"),
                                 fileSystemError("cannot replace file", game,
                                                 std::errc::permission_denied))
                        .replace(QLatin1String("{folder}"),
                                 fileSystemError("cannot replace file", game,
                                                 std::errc::is_a_directory));
    // The first box is the file dialog, which these rows do not list.
    QCOMPARE(seenBoxes(responder).mid(1), expected);
    QCOMPARE(responder.unexpected().size(), 0);

    QVERIFY2(readBytes(path) == bytes, "the chosen file changed");
    if (target == QLatin1String("gameFolder")) {
        QVERIFY(QFileInfo(game).isDir());
    } else {
        QCOMPARE(readBytes(game), kOldGameFile);
        QCOMPARE(QFile::permissions(locked), permissions);
    }
    // No temporary file is left beside the target.
    const QString folder = QFileInfo(locked).absolutePath();
    // Hidden entries count as well, and the target's name must be the sole entry, so a temporary
    // file under any name would fail the test.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(locked).fileName()});
}

void BadInputsTest::vanishedWhileAsked_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("question"); // the check's title
    QTest::addColumn<QString>("failure");  // the box that follows: kind|title|text

    // show and edit load the file again after the check and share this text; apply and restore
    // each report the missing file in their own words.
    const QString notLoaded =
        QStringLiteral("Помилка завантаження XML: File was not found у файлі {path}");
    QTest::newRow("show") << "show"
                          << "Перегляд налаштувань"
                          << box("warning", "Помилка відображення налаштувань",
                                 "Помилка під час отримання/відображення налаштувань з '" + kName +
                                     "': " + notLoaded);
    QTest::newRow("edit") << "edit"
                          << "Редагування конфігу"
                          << box("warning", "Помилка редагування",
                                 "Помилка підготовки до редагування файлу '" + kName +
                                     "': " + notLoaded);
    QTest::newRow("apply") << "apply"
                           << "Застосування конфігу"
                           << box("warning", "Помилка застосування",
                                  "Помилка застосування конфігу: Обраний файл конфігурації "
                                  "користувача не знайдено: {path}");
    QTest::newRow("restore") << "restore"
                             << "Відновлення з копії"
                             << box("warning", "Помилка відновлення",
                                    "Помилка відновлення з копії: Обраний файл резервної копії не "
                                    "знайдено: {path}");
}

// The check's question can stay open for as long as the user likes; the file may be gone when
// the answer comes.
void BadInputsTest::vanishedWhileAsked()
{
    QFETCH(QString, command);
    QFETCH(QString, question);
    QFETCH(QString, failure);
    TestEnvironment env;
    const QString game = env.writeGameFile(kOldGameFile);
    MainWindow window;
    // This input is used because it gives a warning: of the three verdicts that is the one which
    // asks a question and so leaves a moment in which the file can disappear.
    const QString path = env.writeFile(folderFor(command) + QLatin1Char('/') + kName,
                                       inputBytes(QStringLiteral("invalidUtf8")));
    ModalResponder responder;
    // The file is deleted while the question is still open, and Yes is clicked after that, so the
    // command goes on with a path that passed the check but no longer exists.
    responder.act(choose(path, QString()))
        .act([path](QWidget* widget) {
            QFile::remove(path);
            qobject_cast<QMessageBox*>(widget)->button(QMessageBox::Yes)->click();
        })
        .press(QMessageBox::Ok);

    window.findChild<QPushButton*>(QLatin1String(buttonFor(command)))->click();

    const QStringList seen = seenBoxes(responder);
    // File dialog, question, failure. The test ends here if the count differs, which keeps the
    // indexing below in range.
    QCOMPARE(seen.size(), 3);
    // Only the kind and title are compared, enough to show that the file was deleted during the
    // right question.
    QVERIFY2(seen[1].startsWith("warning|" + question + " - Попередження валідації|"),
             qPrintable(seen[1]));
    QCOMPARE(seen[2], filled(failure, path, game));
    QCOMPARE(responder.unexpected().size(), 0);
    QVERIFY(openViews(window).isEmpty());
    QVERIFY(!QFileInfo::exists(path));
    // Also covers apply and restore, which must not have touched the game's file before noticing
    // that the source was gone.
    QCOMPARE(readBytes(game), kOldGameFile);
}

// Saving an edit writes back every known value; one that is not UTF-8 and that the user did not
// touch (here a read-only one) must come back as it was, not as replacement characters.
void BadInputsTest::edit_valuesLeftAloneKeepTheirBytes()
{
    TestEnvironment env;
    MainWindow window;
    const QString path =
        env.writeFile(QStringLiteral("User Configs/") + kName, inputBytes("invalidUtf8"));
    ModalResponder responder;
    // The queue follows the command: file dialog, question, editor, final message.
    responder.act(choose(path, QString()))
        .press(QMessageBox::Yes) // the value warning
        .act(changeAndSave)
        .press(QMessageBox::Ok);

    window.findChild<QPushButton*>(QStringLiteral("editConfigButton"))->click();

    QCOMPARE(seenBoxes(responder).last(),
             box("information", "Редагування", "Зміни успішно збережено."));
    QCOMPARE(responder.unexpected().size(), 0);
    const QByteArray saved = readBytes(path);
    // The setting the user did change loses its invalid bytes, as the new text replaces the whole
    // value.
    QVERIFY(saved.contains("<masterVolume>0.7</masterVolume>"));
    // The value was written with a tab on each side and comes back without them, but its two bytes
    // are the same; a replacement character would be the bytes ef bf bd. Line breaks are now a
    // bare \n. On failure the surrounding bytes are printed in hex, since they are not readable
    // text.
    QVERIFY2(saved.contains(
                 "<label>\tRENDER_PIPELINE\t</label>\n\t\t\t<activeOption>\xe2\x82</activeOption>"),
             saved.mid(saved.indexOf("RENDER_PIPELINE") - 40, 120).toHex(' ').constData());
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(BadInputsTest)
#include "tst_badinputs.moc"
