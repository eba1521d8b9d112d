#include "app/backupsdialog.h"
#include "app/comparecommand.h"
#include "app/editcommand.h"
#include "app/replacecommands.h"
#include "gamefile/commandoutput.h"
#include "gamefile/gamechanges.h"
#include "gamefile/gameguard.h"
#include "gamefile/startupcopy.h"
#include "modalresponder.h"
#include "storage/gameprocesses.h"
#include "storage/logger.h"
#include "storage/pathtext.h"
#include "storage/restorepoint.h"
#include "storage/safewrite.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>

// Random orders of what happens around the game's settings file: the game starting and exiting
// (writing its settings as it goes), other programs rewriting or deleting the file, and each of
// Tarnwick's commands that change it, met by a running game and answered either way. After every
// step the file, the restore points and the count of what changed outside Tarnwick are checked
// against a small model of the world kept here.

namespace {

// The orders a run makes, and the seed they come from unless TARNWICK_ORDER_SEED names another.
constexpr int orderCount = 200;
constexpr quint32 defaultSeed = 20240611;

// The volumes that the game, other programs and the commands change, with the names the
// comparison gives their rows.
struct VariedSetting
{
    QString key;
    QString rowName;
};

const QList<VariedSetting>& variedSettings()
{
    static const QList<VariedSetting> settings = {
        {QStringLiteral("masterVolume"), QStringLiteral("Загальна гучність")},
        {QStringLiteral("volume_vehicles"), QStringLiteral("Гучність: Техніка")},
        {QStringLiteral("volume_music"), QStringLiteral("Гучність: Музика")},
        {QStringLiteral("volume_effects"), QStringLiteral("Гучність: Ефекти")},
        {QStringLiteral("volume_gui"), QStringLiteral("Гучність: Інтерфейс")},
    };
    return settings;
}

// Key to value, as the file's text holds it.
using Values = QMap<QString, QString>;

// A volume of twentieths as the game writes numbers ("0.350000"), and as a player types it.
QString gameWritten(int twentieths)
{
    return QString::number(twentieths / 20.0, 'f', 6);
}

QString typed(int twentieths)
{
    return QString::number(twentieths / 20.0);
}

// What a value means to the game, which reads the number and writes it back in its own way.
QString meaning(const QString& value)
{
    return QString::number(value.toDouble(), 'f', 6);
}

// A small preferences file of the game's shape, written as the game writes it (tabs around each
// value), with the player's own data around the settings.
QByteArray preferences(const Values& volumes, const QByteArray& login = "player@example.com")
{
    QByteArray bytes = "<root>\n"
                       "\t<devicePreferences>\n"
                       "\t\t<windowMode>\t1\t</windowMode>\n"
                       "\t\t<gamma>\t1.000000\t</gamma>\n"
                       "\t</devicePreferences>\n"
                       "\t<graphicsPreferences>\n"
                       "\t\t<entry>\n"
                       "\t\t\t<label>\tTEXTURE_QUALITY\t</label>\n"
                       "\t\t\t<activeOption>\t1\t</activeOption>\n"
                       "\t\t</entry>\n"
                       "\t</graphicsPreferences>\n"
                       "\t<scriptsPreferences>\n"
                       "\t\t<loginInfo>\n"
                       "\t\t\t<login>\t" +
                       login +
                       "\t</login>\n"
                       "\t\t</loginInfo>\n"
                       "\t\t<controlMode>\n"
                       "\t\t\t<sniperMode>\n"
                       "\t\t\t\t<camera>\n"
                       "\t\t\t\t\t<horzInvert>\tfalse\t</horzInvert>\n"
                       "\t\t\t\t\t<sensitivity>\t0.500000\t</sensitivity>\n"
                       "\t\t\t\t</camera>\n"
                       "\t\t\t</sniperMode>\n"
                       "\t\t</controlMode>\n"
                       "\t\t<soundPrefs>\n";
    for (const VariedSetting& setting : variedSettings()) {
        const QByteArray key = setting.key.toLatin1();
        bytes +=
            "\t\t\t<" + key + ">\t" + volumes.value(setting.key).toLatin1() + "\t</" + key + ">\n";
    }
    bytes += "\t\t\t<soundMode>\t1\t</soundMode>\n"
             "\t\t</soundPrefs>\n"
             "\t</scriptsPreferences>\n"
             "\t<keyMappings>\n"
             "\t\t<fire>\tMOUSE0\t</fire>\n"
             "\t</keyMappings>\n"
             "</root>\n";
    return bytes;
}

const QRegularExpression& valuePattern(const QString& key)
{
    static QHash<QString, QRegularExpression> patterns;
    auto found = patterns.find(key);
    if (found == patterns.end())
        found = patterns.insert(
            key, QRegularExpression(QStringLiteral("(<%1>\\s*)([^<]*?)(\\s*</%1>)").arg(key)));
    return *found;
}

// The varied volumes a file of that shape holds.
Values volumesIn(const QByteArray& bytes)
{
    Values values;
    const QString text = QString::fromLatin1(bytes);
    for (const VariedSetting& setting : variedSettings()) {
        const QRegularExpressionMatch match = valuePattern(setting.key).match(text);
        if (match.hasMatch())
            values.insert(setting.key, match.captured(2));
    }
    return values;
}

// bytes with the text of one value replaced and every other byte as it was.
QByteArray withValue(const QByteArray& bytes, const QString& key, const QString& value)
{
    QString text = QString::fromLatin1(bytes);
    text.replace(valuePattern(key), QStringLiteral("\\1") + value + QStringLiteral("\\3"));
    return text.toLatin1();
}

Values defaultVolumes()
{
    Values values;
    for (const VariedSetting& setting : variedSettings())
        values.insert(setting.key, gameWritten(20));
    return values;
}

const QString gameRunningTitle = QStringLiteral("Гра запущена");
const QString waitAnswer = QStringLiteral("Продовжити після виходу з гри");
const QString cancelAnswer = QStringLiteral("Скасувати");
const QString gameRunningBox = QStringLiteral("warning|Гра запущена");
const QString waitDialog = QStringLiteral("gameWaitDialog");
const QString changedBox = QStringLiteral("warning|Файл налаштувань гри змінився");
const QString restoreCheckBox = QStringLiteral(
    "information|Відновлення з резервної копії (перевірка джерела) - Валідація успішна");

// One run of a command: what the player answers, and what was seen.
struct CommandRun
{
    QString chosen;
    bool waits = false;
    // The comparison's rows to take; none when the game has no file, and then no row may offer
    // itself.
    QStringList takeRows;
    QString editKey;
    QString editValue;
    // Whether another program rewrites the game's file just after the restore point is kept.
    bool raced = false;
    // Called while the waiting dialog is up: the game exits.
    std::function<void()> gameExits;
    QStringList boxes;
    QStringList problems;
    int listsSeen = 0;
};

QString boxKind(const QMessageBox* box)
{
    switch (box->icon()) {
    case QMessageBox::Information:
        return QStringLiteral("information");
    case QMessageBox::Warning:
        return QStringLiteral("warning");
    case QMessageBox::Critical:
        return QStringLiteral("critical");
    case QMessageBox::Question:
        return QStringLiteral("question");
    default:
        return QStringLiteral("message");
    }
}

bool clickButtonWithText(QWidget* widget, const QString& text)
{
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>())
        if (button->text() == text) {
            button->click();
            return true;
        }
    return false;
}

void answerComparison(QWidget* dialog, CommandRun& run)
{
    auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("compareTree"));
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
            rows << tree->topLevelItem(i)->child(j);
    for (QTreeWidgetItem* row : rows) {
        if (!row->data(0, Qt::CheckStateRole).isValid())
            continue;
        if (run.takeRows.isEmpty())
            run.problems << QStringLiteral("a row to take without a game file: ") + row->text(0);
        row->setCheckState(0, Qt::Unchecked);
    }
    for (const QString& name : run.takeRows) {
        const auto found = std::find_if(rows.cbegin(), rows.cend(), [&name](const auto* row) {
            return row->text(0) == name && row->data(0, Qt::CheckStateRole).isValid();
        });
        if (found == rows.cend())
            run.problems << QStringLiteral("no row to take for ") + name;
        else
            (*found)->setCheckState(0, Qt::Checked);
    }
    auto* transfer = dialog->findChild<QPushButton*>(QStringLiteral("transferButton"));
    if (!run.takeRows.isEmpty() && transfer->isEnabled())
        transfer->click();
    else
        dialog->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
}

void answerEditor(QWidget* dialog, CommandRun& run)
{
    auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("settingsTreeWidget"));
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j) {
            QTreeWidgetItem* row = tree->topLevelItem(i)->child(j);
            if (row->data(0, Qt::UserRole).toString() == run.editKey) {
                row->setText(1, run.editValue);
                dialog->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
                return;
            }
        }
    run.problems << QStringLiteral("no editor row for ") + run.editKey;
    static_cast<QDialog*>(dialog)->reject();
}

void answerBackupsList(QWidget* dialog, CommandRun& run)
{
    // Once to restore the chosen copy; when the list has the focus again, it is closed.
    if (run.listsSeen++ > 0) {
        static_cast<QDialog*>(dialog)->reject();
        return;
    }
    auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("backupsTable"));
    const QString name = QFileInfo(run.chosen).fileName();
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, BackupsDialog::FileColumn)->text() == name) {
            table->selectRow(row);
            dialog->findChild<QPushButton*>(QStringLiteral("restoreSelectedButton"))->click();
            return;
        }
    run.problems << QStringLiteral("the backups list lacks ") + name;
    static_cast<QDialog*>(dialog)->reject();
}

// Answers whatever comes up during a command the way run says, and notes it.
void answer(QWidget* widget, CommandRun& run)
{
    if (auto* files = qobject_cast<QFileDialog*>(widget)) {
        run.boxes << QStringLiteral("file|") + files->windowTitle();
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(run.chosen);
        static_cast<QDialog*>(files)->accept();
    } else if (auto* box = qobject_cast<QMessageBox*>(widget)) {
        run.boxes << boxKind(box) + QLatin1Char('|') + box->windowTitle();
        if (box->windowTitle() == gameRunningTitle) {
            if (!clickButtonWithText(box, run.waits ? waitAnswer : cancelAnswer))
                run.problems << QStringLiteral("no answer on the running game's box");
        } else if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            run.problems << QStringLiteral("a question: ") + box->text();
            box->reject();
        }
    } else if (widget->objectName() == waitDialog) {
        run.boxes << waitDialog;
        // It closes by itself once it sees the game gone.
        run.gameExits();
    } else if (widget->inherits("ConfigCompareDialog")) {
        run.boxes << QStringLiteral("ConfigCompareDialog");
        answerComparison(widget, run);
    } else if (widget->inherits("ConfigEditDialog")) {
        run.boxes << QStringLiteral("ConfigEditDialog");
        answerEditor(widget, run);
    } else if (widget->inherits("BackupsDialog")) {
        run.boxes << QStringLiteral("BackupsDialog");
        answerBackupsList(widget, run);
    } else {
        run.boxes << QString::fromLatin1(widget->metaObject()->className());
        widget->close();
    }
}

// The world as the test sees it.
struct Model
{
    // What the game's file holds; none when there is no file.
    std::optional<QByteArray> file;
    bool gameRunning = false;
    // The volumes the running game read as it started, which it writes back as it exits.
    Values gameMemory;
    // The volumes Tarnwick last remembered; none before it first did.
    std::optional<Values> lastSeen;
};

QString restoredConfigs()
{
    return QDir::current().absoluteFilePath(QStringLiteral("Restored Configs"));
}

QMap<QString, QByteArray> filesIn(const QString& folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files))
        files.insert(name, readBytes(dir.filePath(name)));
    return files;
}

bool isStartupCopy(const QString& name)
{
    return name.contains(QStringLiteral("_start"));
}

// Each order has numbers of its own, so that any one of them follows from the seed and its index.
std::mt19937 orderRandom(quint32 seed, int index)
{
    std::seed_seq sequence{seed, static_cast<quint32>(index)};
    return std::mt19937(sequence);
}

// One order in a fresh world of its own.
class Order
{
public:
    Order(quint32 seed, int index);
    ~Order();

    Order(const Order&) = delete;
    Order& operator=(const Order&) = delete;

    bool isValid() const { return env_.isValid(); }
    int length() const { return length_; }
    // Runs one more step, chosen at random, and checks the world after it. Says what is wrong,
    // empty when nothing is.
    QString step();
    QString steps() const;

private:
    enum class Kind
    {
        GameStarts,
        GameExits,
        OutsideRewrites,
        OutsideDeletesFile,
        OutsideDeletesFolder,
        Apply,
        Restore,
        RestoreFromList,
        Transfer,
        EditGameFile,
        CopyAtStart,
    };

    // What a step expects beside the model.
    struct Expected
    {
        // Commits of the game's file the safe write sees: a write, or one it refuses because
        // another program wrote the file first.
        int gameFileCommits = 0;
        bool written = false;
        // What the write replaced, which its one new restore point holds; none without a file.
        std::optional<QByteArray> replaced;
        bool copyAtStart = false;
        // Whether the command said it changed the game's file, where it says so.
        std::optional<bool> said;
        // What a command should show, in order, and what it showed.
        QStringList boxes;
        QStringList seen;
        QStringList problems;
    };

    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }
    bool coin() { return below(2) == 0; }
    Kind chooseStep();
    QString newValueFor(const QString& current);
    // One or two volumes of values changed; says which.
    QString changeSome(Values& values);

    void writeGameFile(const QByteArray& bytes);
    // Each says what it changed.
    QString gameExits();
    QString outsideRewrites();
    void outsideDeletes(bool wholeFolder);

    // Prepares a command's answers: whether the player waits for a running game, and whether
    // another program gets in just before the write. Says so for the step's description.
    QString answers(CommandRun& command);
    void run(CommandRun& command, const std::function<void()>& start, Expected& expected);
    QStringList guardBoxes(bool runningAtStart, const CommandRun& command) const;
    // The game's file as the door read it: before another program got in, if one did.
    std::optional<QByteArray> fileTheDoorRead() const;
    // The door goes on to write bytes; it writes them unless another program got in first. It
    // records the values of changedKeys as last seen, or of the whole file when none are given.
    void doorWrites(const CommandRun& command, Expected& expected, const QByteArray& bytes,
                    const QString& successBox,
                    const std::optional<QStringList>& changedKeys = std::nullopt);
    Expected apply();
    Expected restore(bool fromList);
    Expected transfer();
    Expected editGameFile();
    Expected copyAtStart();

    void watchCommits();
    QString check(const Expected& expected);
    int expectedChanges();

    std::mt19937 random_;
    int length_;
    TestEnvironment env_;
    Logger logger_;
    QWidget host_;
    QStringList logLines_;
    CommandOutput output_;
    Model model_;
    QStringList steps_;
    int configs_ = 0;
    // Whether another program got in between the door's read and its write, and what the door
    // read then.
    bool raceHappened_ = false;
    std::optional<QByteArray> fileBeforeRace_;

    // What the safe write saw: the game's file written while the game ran, and the commits of it
    // in this step.
    QStringList writesWhileRunning_;
    int gameFileCommits_ = 0;
    QMap<QString, QByteArray> copiesBefore_;
};

Order::Order(quint32 seed, int index)
    : random_(orderRandom(seed, index)),
      length_(5 + std::uniform_int_distribution<int>(0, 10)(random_)),
      output_(
          &host_, [this](const QString& line) { logLines_ << line; }, logger_)
{
    gameprocesses_testing::replaceListing([this] {
        std::vector<GameProcess> running;
        if (model_.gameRunning)
            running.push_back({4242, "C:\\Games\\World_of_Tanks\\WorldOfTanks.exe"});
        return running;
    });
    watchCommits();

    // An older copy to restore from, and mostly a game file to begin with.
    Values older = defaultVolumes();
    changeSome(older);
    env_.writeFile(QStringLiteral("Restored Configs/preferences_2024_01_01_120000.xml"),
                   preferences(older));
    if (below(8) != 0) {
        Values first = defaultVolumes();
        changeSome(first);
        changeSome(first);
        writeGameFile(preferences(first));
    }
    // Tarnwick starts and looks at the game's settings, recording them the first time.
    expectedChanges();
    countGameChanges(output_);
}

Order::~Order()
{
    safewrite_testing::beforeNextCommit({});
    restorepoint_testing::afterNextRestorePoint({});
    gameprocesses_testing::replaceListing({});
}

void Order::watchCommits()
{
    safewrite_testing::beforeNextCommit(
        [this](const std::filesystem::path&, const std::filesystem::path& target) {
            const std::filesystem::path game =
                utf8ToPath(env_.gamePreferencesPath().toStdString()).lexically_normal();
            if (target.lexically_normal() == game) {
                const QString path = QString::fromStdString(pathToUtf8(game));
                ++gameFileCommits_;
                if (model_.gameRunning)
                    writesWhileRunning_ << path;
            }
            watchCommits();
        });
}

Order::Kind Order::chooseStep()
{
    // Weights that keep the game running for a fair share of the commands. The editor is the
    // slowest to drive (its file dialog), so it comes up a little less often.
    QList<QPair<Kind, int>> choices;
    if (model_.gameRunning)
        choices << qMakePair(Kind::GameExits, 2);
    else
        choices << qMakePair(Kind::GameStarts, 4);
    choices << qMakePair(Kind::OutsideRewrites, 2);
    if (model_.file)
        choices << qMakePair(Kind::OutsideDeletesFile, 1) << qMakePair(Kind::EditGameFile, 2);
    if (QDir(env_.appDataDir() + QStringLiteral("/Wargaming.net")).exists())
        choices << qMakePair(Kind::OutsideDeletesFolder, 1);
    choices << qMakePair(Kind::Apply, 3) << qMakePair(Kind::Restore, 2)
            << qMakePair(Kind::RestoreFromList, 1) << qMakePair(Kind::Transfer, 3)
            << qMakePair(Kind::CopyAtStart, 1);
    int total = 0;
    for (const auto& choice : choices)
        total += choice.second;
    int pick = below(total);
    for (const auto& choice : choices) {
        if (pick < choice.second)
            return choice.first;
        pick -= choice.second;
    }
    return choices.last().first;
}

QString Order::newValueFor(const QString& current)
{
    for (;;) {
        const QString value = gameWritten(below(21));
        if (meaning(value) != meaning(current))
            return value;
    }
}

QString Order::changeSome(Values& values)
{
    QStringList changed;
    const int count = 1 + below(2);
    QList<VariedSetting> settings = variedSettings();
    for (int i = 0; i < count; ++i) {
        const QString key = settings.takeAt(below(settings.size())).key;
        values[key] = newValueFor(values.value(key));
        changed << key + QLatin1Char('=') + values[key];
    }
    return changed.join(QStringLiteral(", "));
}

void Order::writeGameFile(const QByteArray& bytes)
{
    env_.writeGameFile(bytes);
    model_.file = bytes;
}

QString Order::gameExits()
{
    // The game writes every setting back as it holds it, in its own way, one or two changed.
    Values values;
    for (auto it = model_.gameMemory.cbegin(); it != model_.gameMemory.cend(); ++it)
        values.insert(it.key(), meaning(it.value()));
    const QString changed = changeSome(values);
    writeGameFile(preferences(values));
    model_.gameRunning = false;
    return changed;
}

QString Order::outsideRewrites()
{
    Values values = model_.file ? volumesIn(*model_.file) : defaultVolumes();
    const QString changed = changeSome(values);
    writeGameFile(preferences(values));
    return changed;
}

void Order::outsideDeletes(bool wholeFolder)
{
    const QString folder = wholeFolder ? env_.appDataDir() + QStringLiteral("/Wargaming.net")
                                       : QFileInfo(env_.gamePreferencesPath()).absolutePath();
    QDir(folder).removeRecursively();
    model_.file.reset();
}

QString Order::answers(CommandRun& command)
{
    command.waits = model_.gameRunning && coin();
    command.raced = below(6) == 0;
    if (!model_.gameRunning)
        return {};
    return command.waits ? QStringLiteral(", the game runs: wait")
                         : QStringLiteral(", the game runs: cancel");
}

void Order::run(CommandRun& command, const std::function<void()>& start, Expected& expected)
{
    command.gameExits = [this] {
        steps_.last() += QStringLiteral(" / meanwhile the game exits writing ") + gameExits();
    };
    raceHappened_ = false;
    if (command.raced)
        restorepoint_testing::afterNextRestorePoint([this] {
            raceHappened_ = true;
            fileBeforeRace_ = model_.file;
            steps_.last() += QStringLiteral(" / another program rewrites the file before the "
                                            "write: ") +
                             outsideRewrites();
        });
    ModalResponder responder;
    const auto answerIt = [&command](QWidget* widget) { answer(widget, command); };
    for (int i = 0; i < 12; ++i)
        responder.act(answerIt);
    start();
    restorepoint_testing::afterNextRestorePoint({});
    if (!responder.unexpected().isEmpty())
        command.problems << QStringLiteral("more boxes than expected");
    expected.seen = command.boxes;
    expected.problems = command.problems;
}

QStringList Order::guardBoxes(bool runningAtStart, const CommandRun& command) const
{
    if (!runningAtStart)
        return {};
    QStringList boxes{gameRunningBox};
    if (command.waits)
        boxes << waitDialog;
    return boxes;
}

std::optional<QByteArray> Order::fileTheDoorRead() const
{
    return raceHappened_ ? fileBeforeRace_ : model_.file;
}

void Order::doorWrites(const CommandRun& command, Expected& expected, const QByteArray& bytes,
                       const QString& successBox, const std::optional<QStringList>& changedKeys)
{
    expected.gameFileCommits = 1;
    if (command.raced && !raceHappened_)
        expected.problems << QStringLiteral("no restore point was kept before the write");
    if (raceHappened_) {
        expected.boxes << changedBox;
        return;
    }
    // Whatever it replaced is kept, and what it wrote is remembered: a whole file as the player
    // chose it, changed settings onto what was seen of the others.
    expected.replaced = model_.file;
    model_.file = bytes;
    if (!changedKeys || !model_.lastSeen) {
        model_.lastSeen = volumesIn(bytes);
    } else {
        for (const QString& key : *changedKeys)
            model_.lastSeen->insert(key, volumesIn(bytes).value(key));
    }
    expected.written = true;
    if (!successBox.isEmpty())
        expected.boxes << successBox;
}

Order::Expected Order::apply()
{
    Values values = model_.file ? volumesIn(*model_.file) : defaultVolumes();
    const QString changed = changeSome(values);
    const QByteArray bytes = preferences(values, "friend@example.com");
    CommandRun command;
    command.chosen =
        env_.writeFile(QStringLiteral("User Configs/friend_%1.xml").arg(++configs_), bytes);
    const bool runningAtStart = model_.gameRunning;
    steps_.last() += QStringLiteral(" %1 (%2)").arg(QFileInfo(command.chosen).fileName(), changed) +
                     answers(command);

    Expected expected;
    bool replaced = false;
    run(
        command, [&] { replaced = applyUserConfig(output_, command.chosen); }, expected);
    expected.said = replaced;
    expected.boxes << guardBoxes(runningAtStart, command);
    if (!runningAtStart || command.waits)
        doorWrites(command, expected, bytes, QStringLiteral("information|Застосування конфігу"));
    return expected;
}

Order::Expected Order::restore(bool fromList)
{
    const QMap<QString, QByteArray> copies = filesIn(restoredConfigs());
    const QString name = copies.keys().at(below(copies.size()));
    CommandRun command;
    command.chosen = QDir(restoredConfigs()).absoluteFilePath(name);
    const bool runningAtStart = model_.gameRunning;
    steps_.last() += QLatin1Char(' ') + name + answers(command);

    Expected expected;
    bool replaced = false;
    run(
        command,
        [&] {
            if (!fromList) {
                replaced = restoreBackupFile(output_, command.chosen);
                return;
            }
            BackupsDialog list(output_, &host_);
            list.exec();
        },
        expected);
    if (fromList)
        expected.boxes << QStringLiteral("BackupsDialog");
    else
        expected.said = replaced;
    expected.boxes << restoreCheckBox << guardBoxes(runningAtStart, command);
    if (!runningAtStart || command.waits)
        doorWrites(command, expected, copies.value(name),
                   QStringLiteral("information|Відновлення завершено"));
    if (fromList)
        expected.boxes << QStringLiteral("BackupsDialog");
    return expected;
}

Order::Expected Order::transfer()
{
    // A friend's whole config with a few volumes of its own, one or two of them taken.
    const Values shown = model_.file ? volumesIn(*model_.file) : defaultVolumes();
    Values values = shown;
    QList<VariedSetting> settings = variedSettings();
    QList<VariedSetting> differing;
    const int differences = 1 + below(3);
    for (int i = 0; i < differences; ++i) {
        const VariedSetting setting = settings.takeAt(below(settings.size()));
        values[setting.key] = newValueFor(shown.value(setting.key));
        differing << setting;
    }
    QList<VariedSetting> taken;
    const int takes = differences == 1 ? 1 : 1 + below(2);
    for (int i = 0; i < takes; ++i)
        taken << differing.takeAt(below(differing.size()));

    CommandRun command;
    command.chosen = env_.writeFile(QStringLiteral("User Configs/friend_%1.xml").arg(++configs_),
                                    preferences(values, "friend@example.com"));
    const bool canTake = model_.file.has_value();
    QStringList described;
    for (const VariedSetting& setting : taken) {
        if (canTake)
            command.takeRows << setting.rowName;
        described << setting.key + QLatin1Char('=') + values[setting.key];
    }
    const bool runningAtStart = model_.gameRunning;
    steps_.last() += QStringLiteral(" from %1 taking %2")
                         .arg(QFileInfo(command.chosen).fileName(), described.join(", ")) +
                     (canTake ? answers(command) : QStringLiteral(" (no game file)"));

    Expected expected;
    ComparisonOutcome outcome;
    run(
        command, [&] { outcome = compareWithGameConfig(output_, command.chosen); }, expected);
    expected.said = outcome.action == ComparisonOutcome::Action::TransferredSettings;
    expected.boxes << QStringLiteral("ConfigCompareDialog");
    if (!canTake)
        return expected;
    expected.boxes << guardBoxes(runningAtStart, command);
    if (runningAtStart && !command.waits)
        return expected;
    // Nothing is taken when the game's exit changed a chosen row since the comparison; a number
    // it only wrote back in its own form is no change.
    const QByteArray read = *fileTheDoorRead();
    QByteArray bytes = read;
    for (const VariedSetting& setting : taken) {
        if (meaning(volumesIn(read).value(setting.key)) != meaning(shown.value(setting.key))) {
            expected.boxes << changedBox;
            return expected;
        }
        bytes = withValue(bytes, setting.key, values[setting.key]);
    }
    QStringList takenKeys;
    for (const VariedSetting& setting : taken)
        takenKeys << setting.key;
    doorWrites(command, expected, bytes, QStringLiteral("information|Налаштування перенесено"),
               takenKeys);
    return expected;
}

Order::Expected Order::editGameFile()
{
    const VariedSetting setting = variedSettings().at(below(variedSettings().size()));
    CommandRun command;
    command.chosen = QFileInfo(env_.gamePreferencesPath()).absoluteFilePath();
    command.editKey = setting.key;
    // As the game would write it, or as a player types it.
    const QString gameWay = newValueFor(volumesIn(*model_.file).value(setting.key));
    command.editValue = coin() ? gameWay : typed(qRound(gameWay.toDouble() * 20));
    const bool runningAtStart = model_.gameRunning;
    steps_.last() +=
        QStringLiteral(" %1=%2").arg(setting.key, command.editValue) + answers(command);

    Expected expected;
    run(
        command, [this] { editUserConfig(output_); }, expected);
    expected.boxes << QStringLiteral("file|Виберіть конфіг користувача")
                   << QStringLiteral("ConfigEditDialog") << guardBoxes(runningAtStart, command);
    // Only the edited value goes onto the file as the door reads it.
    if (!runningAtStart || command.waits)
        doorWrites(command, expected, withValue(*fileTheDoorRead(), setting.key, command.editValue),
                   QStringLiteral("information|Редагування"), QStringList{setting.key});
    return expected;
}

Order::Expected Order::copyAtStart()
{
    CommandRun command;
    Expected expected;
    run(
        command, [this] { keepCopyAtStart(output_); }, expected);
    expected.copyAtStart = true;
    return expected;
}

QString Order::step()
{
    logLines_.clear();
    gameFileCommits_ = 0;
    copiesBefore_ = filesIn(restoredConfigs());
    Expected expected;
    switch (chooseStep()) {
    case Kind::GameStarts:
        steps_ << QStringLiteral("the game starts");
        model_.gameMemory = model_.file ? volumesIn(*model_.file) : defaultVolumes();
        model_.gameRunning = true;
        break;
    case Kind::GameExits:
        steps_ << QStringLiteral("the game exits writing ");
        steps_.last() += gameExits();
        break;
    case Kind::OutsideRewrites:
        steps_ << QStringLiteral("another program rewrites the file: ");
        steps_.last() += outsideRewrites();
        break;
    case Kind::OutsideDeletesFile:
        steps_ << QStringLiteral("another program deletes the file");
        outsideDeletes(false);
        break;
    case Kind::OutsideDeletesFolder:
        steps_ << QStringLiteral("another program deletes the game's folder");
        outsideDeletes(true);
        break;
    case Kind::Apply:
        steps_ << QStringLiteral("apply");
        expected = apply();
        break;
    case Kind::Restore:
        steps_ << QStringLiteral("restore");
        expected = restore(false);
        break;
    case Kind::RestoreFromList:
        steps_ << QStringLiteral("restore from the backups list");
        expected = restore(true);
        break;
    case Kind::Transfer:
        steps_ << QStringLiteral("transfer");
        expected = transfer();
        break;
    case Kind::EditGameFile:
        steps_ << QStringLiteral("edit the game's file");
        expected = editGameFile();
        break;
    case Kind::CopyAtStart:
        steps_ << QStringLiteral("copy at start");
        expected = copyAtStart();
        break;
    }
    return check(expected);
}

// The count the model expects, recording the game's volumes as seen when nothing was recorded
// yet, as the count does.
int Order::expectedChanges()
{
    if (!model_.file)
        return 0;
    const Values now = volumesIn(*model_.file);
    if (!model_.lastSeen) {
        model_.lastSeen = now;
        return 0;
    }
    int changed = 0;
    for (const VariedSetting& setting : variedSettings())
        changed += meaning(model_.lastSeen->value(setting.key)) != meaning(now.value(setting.key));
    return changed;
}

QString Order::check(const Expected& expected)
{
    QStringList problems;
    if (!writesWhileRunning_.isEmpty())
        problems << QStringLiteral("Tarnwick wrote the game's file while the game ran");
    if (gameFileCommits_ != expected.gameFileCommits)
        problems << QStringLiteral("Tarnwick went to write the game's file %1 times, expected %2")
                        .arg(gameFileCommits_)
                        .arg(expected.gameFileCommits);
    const QString game = env_.gamePreferencesPath();
    if (QFile::exists(game) != model_.file.has_value())
        problems << (model_.file ? QStringLiteral("the game's file is gone")
                                 : QStringLiteral("the game's file is there"));
    else if (model_.file && readBytes(game) != *model_.file)
        problems << QStringLiteral("the game's file holds:\n") +
                        QString::fromLatin1(readBytes(game)) + QStringLiteral("\nexpected:\n") +
                        QString::fromLatin1(*model_.file);

    const QMap<QString, QByteArray> copies = filesIn(restoredConfigs());
    // A write adds exactly one restore point of its own, holding exactly what it replaced (none
    // when there was no file); only the copy at start adds another, and copies at start come and
    // go only in their own step.
    QStringList added;
    QStringList removed;
    for (auto it = copies.cbegin(); it != copies.cend(); ++it)
        if (!copiesBefore_.contains(it.key()))
            added << it.key();
    for (auto it = copiesBefore_.cbegin(); it != copiesBefore_.cend(); ++it)
        if (!copies.contains(it.key()))
            removed << it.key();
    bool addedRightly = added.isEmpty();
    if (expected.written && expected.replaced)
        addedRightly = added.size() == 1 && !isStartupCopy(added.first()) &&
                       copies.value(added.first()) == *expected.replaced;
    else if (expected.copyAtStart)
        addedRightly =
            added.size() <= 1 && std::all_of(added.cbegin(), added.cend(), isStartupCopy);
    if (!addedRightly) {
        problems << QStringLiteral("copies appeared: ") + added.join(QStringLiteral(", "));
        if (expected.written && expected.replaced)
            problems << QStringLiteral("expected one restore point holding:\n") +
                            QString::fromLatin1(*expected.replaced);
    }
    const bool removedRightly =
        std::all_of(removed.cbegin(), removed.cend(), [&](const QString& name) {
            return expected.copyAtStart && isStartupCopy(name);
        });
    if (!removedRightly)
        problems << QStringLiteral("copies went: ") + removed.join(QStringLiteral(", "));
    if (expected.copyAtStart && model_.file && !copies.values().contains(*model_.file))
        problems << QStringLiteral("no copy holds the game's file after the copy at start");

    problems << expected.problems;
    if (expected.said && *expected.said != expected.written)
        problems << QStringLiteral("the command says it %1 the game's file")
                        .arg(*expected.said ? QStringLiteral("changed")
                                            : QStringLiteral("did not change"));
    if (expected.seen != expected.boxes)
        problems << QStringLiteral("boxes seen: ") + expected.seen.join(QStringLiteral(", ")) +
                        QStringLiteral("\n  expected: ") +
                        expected.boxes.join(QStringLiteral(", "));

    const int counted = countGameChanges(output_);
    const int changes = expectedChanges();
    if (counted != changes)
        problems << QStringLiteral("%1 settings counted as changed outside Tarnwick, expected %2")
                        .arg(counted)
                        .arg(changes);
    if (problems.isEmpty())
        return {};
    return problems.join(QStringLiteral("\n  ")) + QStringLiteral("\n  log: ") +
           logLines_.join(QStringLiteral("\n       "));
}

QString Order::steps() const
{
    QString text;
    for (int i = 0; i < steps_.size(); ++i)
        text += QStringLiteral("\n  %1. %2").arg(i + 1).arg(steps_.at(i));
    return text;
}

} // namespace

class GameFileOrdersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void randomOrders_keepTheGameFileAndItsHistory();

private:
    std::optional<QByteArray> temporaryFolderBefore_;
    bool movedTemporaryFolder_ = false;
};

void GameFileOrdersTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TarnwickTest"));
    QSettings().clear();
    // Few copies at start, so that thinning them out meets the restore points.
    QSettings().setValue(QStringLiteral("backup/keepOnStart"), 2);
    gameguard_testing::setPollInterval(10);
#ifdef Q_OS_LINUX
    // Each step makes a few safe writes, each of which syncs its file and its folder: on a disk
    // the orders would wait on thousands of syncs. Their worlds live in memory where the system
    // has a folder for that.
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    if (memory.isDir() && memory.isWritable()) {
        if (qEnvironmentVariableIsSet("TMPDIR"))
            temporaryFolderBefore_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", "/dev/shm");
        movedTemporaryFolder_ = true;
    }
#endif
}

void GameFileOrdersTest::cleanupTestCase()
{
    QSettings().clear();
    gameguard_testing::setPollInterval(1000);
    if (!movedTemporaryFolder_)
        return;
    if (temporaryFolderBefore_)
        qputenv("TMPDIR", *temporaryFolderBefore_);
    else
        qunsetenv("TMPDIR");
}

void GameFileOrdersTest::randomOrders_keepTheGameFileAndItsHistory()
{
    quint32 seed = defaultSeed;
    if (qEnvironmentVariableIsSet("TARNWICK_ORDER_SEED")) {
        bool number = false;
        seed = qEnvironmentVariable("TARNWICK_ORDER_SEED").toUInt(&number);
        QVERIFY2(number, "TARNWICK_ORDER_SEED must be a whole number");
    }
    qInfo("TARNWICK_ORDER_SEED=%u", seed);
    for (int index = 0; index < orderCount; ++index) {
        Order order(seed, index);
        QVERIFY(order.isValid());
        for (int step = 0; step < order.length(); ++step) {
            const QString problem = order.step();
            const QString where = QStringLiteral("TARNWICK_ORDER_SEED=%1, order %2, after step %3")
                                      .arg(seed)
                                      .arg(index)
                                      .arg(step + 1);
            // QtTest cuts a long message short: the whole order goes to the error output.
            if (!problem.isEmpty())
                std::fprintf(stderr, "%s:\n  %s\nsteps:%s\n", qPrintable(where),
                             qPrintable(problem), qPrintable(order.steps()));
            QVERIFY2(problem.isEmpty(), qPrintable(where + QStringLiteral(": ") +
                                                   problem.section(QLatin1Char('\n'), 0, 0)));
        }
    }
}

QTEST_MAIN(GameFileOrdersTest)
#include "tst_gamefileorders.moc"
