#include "app/comparecommand.h"
#include "app/editcommand.h"
#include "app/replacecommands.h"
#include "gamefile/commandoutput.h"
#include "gamefile/gamechanges.h"
#include "modalresponder.h"
#include "storage/configeditor.h"
#include "storage/logger.h"
#include "storage/pathtext.h"
#include "storage/safewrite.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <functional>

// What the note of the game's changes counts after each of Tarnwick's writes of the game's file:
// a write of chosen settings records only those, so that what the game changed stays to be
// reviewed; a whole file the player chose is recorded whole.

namespace {

// The values of a small game file; volume_gui is there only when it has a value.
struct Values
{
    QByteArray masterVolume = "0.5";
    QByteArray volume_music = "0.3";
    QByteArray volume_gui;
    QByteArray windowMode = "1";

    Values with(const QString& key, const QByteArray& value) const
    {
        Values changed = *this;
        if (key == QLatin1String("masterVolume"))
            changed.masterVolume = value;
        else if (key == QLatin1String("volume_music"))
            changed.volume_music = value;
        else if (key == QLatin1String("volume_gui"))
            changed.volume_gui = value;
        else
            changed.windowMode = value;
        return changed;
    }
};

// The game's file with its private data, padded as the game writes values.
QByteArray gameBytes(const Values& values)
{
    QByteArray bytes = "<root>\n\t<loginInfo><login>player@example.com</login></loginInfo>\n"
                       "\t<scriptsPreferences><soundPrefs>\n"
                       "\t\t<masterVolume>\t" +
                       values.masterVolume + "\t</masterVolume>\n\t\t<volume_music>\t" +
                       values.volume_music + "\t</volume_music>\n";
    if (!values.volume_gui.isEmpty())
        bytes += "\t\t<volume_gui>\t" + values.volume_gui + "\t</volume_gui>\n";
    return bytes +
           "\t</soundPrefs>\n"
           "\t<controlMode><sniperMode><camera><sensitivity>\t0.5\t</sensitivity></camera>"
           "</sniperMode></controlMode></scriptsPreferences>\n"
           "\t<graphicsPreferences><entry><label>TEXTURE_QUALITY</label>"
           "<activeOption>\t1\t</activeOption></entry></graphicsPreferences>\n"
           "\t<devicePreferences><windowMode>\t" +
           values.windowMode +
           "\t</windowMode></devicePreferences>\n"
           "\t<keyMappings><fire>KEY_SPACE</fire></keyMappings>\n</root>\n";
}

// The record Tarnwick keeps of a file with these values.
QByteArray recordOf(const Values& values)
{
    return QByteArray::fromStdString(
        ConfigEditor().exportKnownSettings("preferences.xml", gameBytes(values).toStdString()));
}

QString lastSeenPath()
{
    return QDir::current().absoluteFilePath(QStringLiteral("User Data/last_seen_settings.xml"));
}

// What the player does in the dialogs of a command: edits key to value in the editor, takes every
// row that can be taken in a comparison, picks file in a file dialog, and confirms every box.
ModalResponder::Action playerAction(const QString& file, const QString& key, const QString& value)
{
    return [=](QWidget* widget) {
        if (auto* files = qobject_cast<QFileDialog*>(widget)) {
            files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
            static_cast<QDialog*>(files)->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            if (!ok) {
                box->reject();
                QFAIL(qPrintable(QStringLiteral("a question: ") + box->text()));
            }
            ok->click();
        } else if (widget->inherits("ConfigEditDialog")) {
            auto* tree = widget->findChild<QTreeWidget*>(QStringLiteral("settingsTreeWidget"));
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j) {
                    QTreeWidgetItem* row = tree->topLevelItem(i)->child(j);
                    if (row->data(0, Qt::UserRole).toString() == key)
                        row->setText(1, value);
                }
            widget->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
        } else if (widget->inherits("ConfigCompareDialog")) {
            auto* tree = widget->findChild<QTreeWidget*>(QStringLiteral("compareTree"));
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j) {
                    QTreeWidgetItem* row = tree->topLevelItem(i)->child(j);
                    if (row->data(0, Qt::CheckStateRole).isValid())
                        row->setCheckState(0, Qt::Checked);
                }
            widget->findChild<QPushButton*>(QStringLiteral("transferButton"))->click();
        } else {
            QFAIL(qPrintable(QStringLiteral("unexpected ") + widget->metaObject()->className()));
        }
    };
}

} // namespace

Q_DECLARE_METATYPE(Values)

class GameChangesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void write_recordsWhatItWrote_data();
    void write_recordsWhatItWrote();
    void write_recordComesFromTheBytesWritten_data();
    void write_recordComesFromTheBytesWritten();

private:
    // Runs command ("edit", "transfer", "apply" or "restore") that puts key=value into the game's
    // file, which holds gameNow, its boxes answered as the player would.
    void runCommand(const TestEnvironment& env, const QString& command, const QString& key,
                    const QByteArray& value, const Values& gameNow);

    QWidget host_;
    Logger logger_;
    QStringList logLines_;
    CommandOutput output_{&host_, [this](const QString& line) { logLines_ << line; }, logger_};
};

void GameChangesTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void GameChangesTest::runCommand(const TestEnvironment& env, const QString& command,
                                 const QString& key, const QByteArray& value, const Values& gameNow)
{
    const QByteArray whole = gameBytes(gameNow.with(key, value));
    QString file = env.gamePreferencesPath();
    if (command == QLatin1String("transfer") || command == QLatin1String("apply"))
        file = env.writeFile(QStringLiteral("User Configs/friend.xml"), whole);
    else if (command == QLatin1String("restore"))
        file = env.writeFile(QStringLiteral("Restored Configs/preferences_2024_01_01_120000.xml"),
                             whole);

    ModalResponder responder;
    for (int i = 0; i < 4; ++i)
        responder.act(playerAction(file, key, QString::fromLatin1(value)));
    if (command == QLatin1String("edit"))
        editUserConfig(output_);
    else if (command == QLatin1String("transfer"))
        compareWithGameConfig(output_, file);
    else if (command == QLatin1String("apply"))
        applyUserConfig(output_, file);
    else
        restoreBackupFile(output_, file);
    QCOMPARE(responder.unexpected().size(), 0);
}

void GameChangesTest::write_recordsWhatItWrote_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Values>("gameNow"); // the game's file as the game left it
    QTest::addColumn<bool>("recordBefore");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("countBefore");
    QTest::addColumn<int>("count");
    QTest::addColumn<Values>("recorded");

    // Recorded as the default Values; the game reset two settings since.
    const Values reset = Values().with("masterVolume", "1.0").with("windowMode", "0");
    for (const char* command : {"edit", "transfer"}) {
        QTest::addRow("%s: another setting", command)
            << command << reset << true << "volume_music" << QByteArray("0.8") << 2 << 2
            << Values().with("volume_music", "0.8");
        QTest::addRow("%s: a setting the game changed", command)
            << command << reset << true << "masterVolume" << QByteArray("0.7") << 2 << 1
            << Values().with("masterVolume", "0.7");
    }
    QTest::newRow("edit: a setting the record lacks")
        << "edit" << Values().with("masterVolume", "1.0").with("volume_gui", "0.4") << true
        << "volume_gui" << QByteArray("0.6") << 2 << 1 << Values().with("volume_gui", "0.6");
    QTest::newRow("transfer: no record yet")
        << "transfer" << reset << false << "volume_music" << QByteArray("0.8") << 0 << 0
        << reset.with("volume_music", "0.8");
    for (const char* command : {"apply", "restore"})
        QTest::addRow("%s: the whole file", command)
            << command << reset << true << "volume_music" << QByteArray("0.8") << 2 << 0
            << reset.with("volume_music", "0.8");
}

void GameChangesTest::write_recordsWhatItWrote()
{
    QFETCH(QString, command);
    QFETCH(Values, gameNow);
    QFETCH(bool, recordBefore);
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    QFETCH(int, countBefore);
    QFETCH(int, count);
    QFETCH(Values, recorded);
    TestEnvironment env;
    const QString game = env.writeGameFile(gameBytes(Values()));
    if (recordBefore)
        QCOMPARE(countGameChanges(output_), 0);
    env.writeGameFile(gameBytes(gameNow));
    if (recordBefore)
        QCOMPARE(countGameChanges(output_), countBefore);

    runCommand(env, command, key, value, gameNow);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(readBytes(game), gameBytes(gameNow.with(key, value)));
    QCOMPARE(readBytes(lastSeenPath()), recordOf(recorded));
    QCOMPARE(countGameChanges(output_), count);
}

void GameChangesTest::write_recordComesFromTheBytesWritten_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("transfer") << "transfer";
    QTest::newRow("apply") << "apply";
}

// The game's file cannot be read right after Tarnwick wrote it (the game holds it, say): the
// player's write is still no change of the game's.
void GameChangesTest::write_recordComesFromTheBytesWritten()
{
    QFETCH(QString, command);
    TestEnvironment env;
    const QString game = env.writeGameFile(gameBytes(Values()));
    QCOMPARE(countGameChanges(output_), 0);
    const Values reset = Values().with("masterVolume", "1.0");
    env.writeGameFile(gameBytes(reset));
    const std::filesystem::path gamePath = utf8ToPath(game.toStdString()).lexically_normal();
    // The next commit after the game file's own is the first write once it is in place.
    bool gameWritten = false;
    bool broken = false;
    std::function<void(const std::filesystem::path&, const std::filesystem::path&)> watch =
        [&](const std::filesystem::path&, const std::filesystem::path& target) {
            if (gameWritten && !broken) {
                QFile file(game);
                broken = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         file.write("<root><unclosed>") > 0;
            }
            gameWritten = gameWritten || target.lexically_normal() == gamePath;
            safewrite_testing::beforeNextCommit(watch);
        };
    safewrite_testing::beforeNextCommit(watch);

    runCommand(env, command, "volume_music", "0.8", reset);
    safewrite_testing::beforeNextCommit({});
    QVERIFY(broken);
    // Readable again, as Tarnwick wrote it.
    env.writeGameFile(gameBytes(reset.with("volume_music", "0.8")));

    QCOMPARE(countGameChanges(output_), command == QLatin1String("apply") ? 0 : 1);
}

QTEST_MAIN(GameChangesTest)
#include "tst_gamechanges.moc"
