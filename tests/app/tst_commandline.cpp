#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "testenvironment.h"

// The program's own options, answered before any window or folder exists.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void options_answerAndExitWithoutStarting_data();
    void options_answerAndExitWithoutStarting();
};

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run runProgram(const QStringList& arguments, const QString& workDir)
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.start(QStringLiteral(TARNWICK_PROGRAM), arguments);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    // A Windows console stream writes CR LF.
    run.out = QString::fromUtf8(process.readAllStandardOutput()).remove(QLatin1Char('\r'));
    run.err = QString::fromUtf8(process.readAllStandardError()).remove(QLatin1Char('\r'));
    return run;
}

// The words of an answer in Latin letters, apart from those that are names: the options, the
// program's path in the usage line, the program's and the game's names.
QStringList latinWords(QString out)
{
    const QRegularExpressionMatch usage =
        QRegularExpression(QStringLiteral(R"(^Застосування: (.+) \[опції\]$)"),
                           QRegularExpression::MultilineOption)
            .match(out);
    if (usage.hasMatch())
        out.remove(usage.capturedStart(1), usage.capturedLength(1));
    out.remove(QRegularExpression(QStringLiteral(R"((^|[\s,])--?[A-Za-z?][A-Za-z-]*)"),
                                  QRegularExpression::MultilineOption));
    out.remove(QStringLiteral("World of Tanks"));
    out.remove(QStringLiteral("Tarnwick"));
    QStringList words;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("[A-Za-z]+")).globalMatch(out);
    while (it.hasNext())
        words << it.next().captured();
    return words;
}

} // namespace

void TestCommandLine::options_answerAndExitWithoutStarting_data()
{
    const QString versionLine = QStringLiteral("Tarnwick " TARNWICK_EXPECTED_VERSION "\n");
    const QString description = QStringLiteral(
        "Помічник гравця World of Tanks: резервні копії, перегляд, редагування й перевірка файлу "
        "налаштувань гри.");

    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("exactOut");     // null: only outParts are checked
    QTest::addColumn<QStringList>("outParts"); // the first one starts the output
    QTest::addColumn<QString>("errPart");      // empty: none expected

    QTest::newRow("--version") << QStringList{"--version"} << 0 << versionLine << QStringList{}
                               << QString();
    QTest::newRow("-v") << QStringList{"-v"} << 0 << versionLine << QStringList{} << QString();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << QString()
                            << QStringList{"Застосування: ", description, "-h, --help",
                                           "-v, --version", "Відображає інформацію про версію."}
                            << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 1 << QString("") << QStringList{}
                                    << QString("Невідома опція 'bogus'.");
}

void TestCommandLine::options_answerAndExitWithoutStarting()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, exactOut);
    QFETCH(QStringList, outParts);
    QFETCH(QString, errPart);
    QVERIFY(QRegularExpression(R"(^\d+\.\d+\.\d+$)")
                .match(QStringLiteral(TARNWICK_EXPECTED_VERSION))
                .hasMatch());
    TestEnvironment env;

    const Run run = runProgram(arguments, env.workDir());

    QCOMPARE(run.exitCode, exitCode);
    if (!exactOut.isNull())
        QCOMPARE(run.out, exactOut);
    if (!outParts.isEmpty())
        QVERIFY2(run.out.startsWith(outParts.first()), qPrintable(run.out));
    for (const QString& part : outParts)
        QVERIFY2(run.out.contains(part), qPrintable(part + " in:\n" + run.out));
    // Qt's own lines of the answer in Ukrainian as well.
    QCOMPARE(latinWords(run.out), QStringList());
    // The platform may add its own warnings to the error stream; the answer is not among them.
    if (!errPart.isEmpty())
        QVERIFY2(run.err.contains(errPart), qPrintable(run.err));
    // No main window ran: it would have made the program's folders and its operation log.
    QCOMPARE(QDir(env.workDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
