/*
 * Checks the functions that write a file by completing a temporary one first and giving it the
 * target's name as the last step. The common rule is that the target holds either the whole new
 * content or what it held before, and that no temporary file stays behind. Failures are injected
 * at single steps with injectFault, and beforeNextCommit runs code between the finished temporary
 * file and its renaming, where another program could interfere. The folder is listed in full after
 * a write, since a leftover would not show in the target itself.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#ifndef _WIN32
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "storage/safewrite.h"
#include "testenvironment.h"

namespace fs = std::filesystem;
using safewrite_testing::Fault;

class SafeWriteTest : public QObject
{
    Q_OBJECT

private slots:
    void createsNewFile();
    void replacesExistingFile_keepingPermissions();
    void failureLeavesTargetUntouched_data();
    void failureLeavesTargetUntouched();
    void refusesWhatItMustNotReplace_data();
    void refusesWhatItMustNotReplace();
    void streamedPiecesArriveWholeAndInOrder_data();
    void streamedPiecesArriveWholeAndInOrder();
    void producerFailingMidwayLeavesTargetUntouched();
    void copyReplacesTargetWithSourceBytes();
    void copyFromMissingSourceLeavesTargetUntouched();
    void symbolicLinkReplacesItsTarget_data();
    void symbolicLinkReplacesItsTarget();
    void fileTheUserMayNotWriteIsRefused_data();
    void fileTheUserMayNotWriteIsRefused();
    void newFileNeverReplacesWhatIsThere_data();
    void newFileNeverReplacesWhatIsThere();
    void replacingIfUnchanged_data();
    void replacingIfUnchanged();
};

static QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

static fs::path local(const char* name)
{
    // The names are UTF-8 literals, some of them Cyrillic, so they are converted explicitly and do
    // not depend on the system's narrow encoding.
    return fs::u8path(name);
}

void SafeWriteTest::createsNewFile()
{
    TestEnvironment env;
    QDir().mkdir(QStringLiteral("Папка"));
    // The length is given because the text contains a zero byte: 7 characters of <root/>, the zero
    // and 4 of "tail" make 12. Without it the string would end after 7.
    writeFileReplacing(local("Папка/нове.xml"), std::string("<root/>\0tail", 12));
    QCOMPARE(readBytes(QStringLiteral("Папка/нове.xml")), QByteArray("<root/>\0tail", 12));
    QCOMPARE(folderEntries(QStringLiteral("Папка")), QStringList{QStringLiteral("нове.xml")});

    // Empty content is still content: a file of size 0 has to appear.
    writeFileReplacing(local("empty.txt"), "");
    QVERIFY(QFileInfo(QStringLiteral("empty.txt")).isFile());
    QCOMPARE(QFileInfo(QStringLiteral("empty.txt")).size(), 0);
}

void SafeWriteTest::replacesExistingFile_keepingPermissions()
{
    TestEnvironment env;
    // Much longer than the new content, so old bytes left after it would show in the comparison.
    const QString target = env.writeFile(QStringLiteral("prefs.xml"), QByteArray(5000, 'o'));
    // Unusual bits, which a newly created file would not get (Windows keeps only whether the
    // file is read-only, so there the file just stays writable).
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // Read back from disk instead of reusing the bits asked for, since the platform may not keep
    // all of them.
    const QFile::Permissions before = QFile::permissions(target);
#ifndef Q_OS_WIN
    // Qt reports the rights of the current user beside those of the owner, so both pairs are
    // expected when the test owns the file.
    QCOMPARE(before & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                  QFile::WriteUser | QFile::ReadGroup);
#endif

    writeFileReplacing(local("prefs.xml"), "new");

    QCOMPARE(readBytes(target), QByteArray("new"));
    // The temporary file is a new file with default permissions, so the old ones have to be
    // carried over on purpose.
    QCOMPARE(QFile::permissions(target), before);
    QCOMPARE(folderEntries(env.workDir()), QStringList{QStringLiteral("prefs.xml")});
}

void SafeWriteTest::failureLeavesTargetUntouched_data()
{
    QTest::addColumn<int>("fault");
    // The rows follow the order of the steps in a write, from creating the temporary file to
    // renaming it.
    QTest::newRow("temporary file cannot be created") << int(Fault::CreateTemporary);
    QTest::newRow("disk full while writing") << int(Fault::Write);
    QTest::newRow("flush fails") << int(Fault::Sync);
    QTest::newRow("rename fails") << int(Fault::Rename);
}

void SafeWriteTest::failureLeavesTargetUntouched()
{
    QFETCH(int, fault);
    TestEnvironment env;
    const QString target = env.writeFile(QStringLiteral("prefs.xml"), "original bytes");

    // Armed after the original was written, so that the fault hits the replacement.
    safewrite_testing::injectFault(static_cast<Fault>(fault));
    QVERIFY_THROWS_EXCEPTION(fs::filesystem_error,
                             writeFileReplacing(local("prefs.xml"), "replacement"));

    QCOMPARE(readBytes(target), QByteArray("original bytes"));
    QCOMPARE(folderEntries(env.workDir()), QStringList{QStringLiteral("prefs.xml")});

    // The fault fired once; the next write goes through.
    writeFileReplacing(local("prefs.xml"), "replacement");
    QCOMPARE(readBytes(target), QByteArray("replacement"));
}

void SafeWriteTest::streamedPiecesArriveWholeAndInOrder_data()
{
    // Sizes of the pieces handed over one after another, around the 64 KiB the writer buffers.
    QTest::addColumn<QList<int>>("pieces");
    QTest::newRow("nothing") << QList<int>{};
    // Round brackets make 5000 pieces of 37 bytes, 185000 in all, which fills the buffer twice and
    // part of a third time. As 37 does not divide 65536, a piece regularly meets the end of the
    // buffer: after 1771 pieces only 9 bytes are free.
    QTest::newRow("small pieces filling the buffer several times") << QList<int>(5000, 37);
    // Covers the exact limit: the buffer is full without overflowing, and the single byte has to
    // follow it.
    QTest::newRow("exactly one buffer, then one byte") << QList<int>{65536, 1};
    // 3 and 65535 pass the limit by two bytes, 200000 exceeds the buffer on its own, 0 must change
    // nothing, and 7 and 65530 pass the limit by one.
    QTest::newRow("small, larger than the buffer, small")
        << QList<int>{3, 65535, 200000, 0, 7, 65530, 9};
}

void SafeWriteTest::streamedPiecesArriveWholeAndInOrder()
{
    QFETCH(QList<int>, pieces);
    TestEnvironment env;
    // For the row without pieces the file still has to change: "old" is replaced by empty content.
    env.writeFile(QStringLiteral("prefs.xml"), "old");
    QByteArray expected;
    // Each piece starts one letter later than the one before it, so swapped or repeated neighbours
    // alter the result and not just its length.
    for (int i = 0; i < pieces.size(); ++i)
        for (int j = 0; j < pieces[i]; ++j)
            expected += char('a' + (i + j) % 26);

    writeFileReplacing(local("prefs.xml"), [&](ByteSink& sink) {
        qsizetype offset = 0;
        for (int size : pieces) {
            // A view into expected, not a copy, so expected must stay unchanged while the write
            // runs.
            sink.write(std::string_view(expected.constData() + offset, size_t(size)));
            offset += size;
        }
    });

    QCOMPARE(readBytes(QStringLiteral("prefs.xml")), expected);
    QCOMPARE(folderEntries(env.workDir()), QStringList{QStringLiteral("prefs.xml")});
}

// Whatever made the bytes gave up after some of them had reached the temporary file.
void SafeWriteTest::producerFailingMidwayLeavesTargetUntouched()
{
    TestEnvironment env;
    const QString target = env.writeFile(QStringLiteral("prefs.xml"), "original bytes");

    try {
        writeFileReplacing(local("prefs.xml"), [](ByteSink& sink) {
            // More than four times the 64 KiB buffer, so part of it has left the buffer before the
            // exception is thrown.
            sink.write(std::string(300000, 'x'));
            throw std::runtime_error("serialising failed");
        });
        QFAIL("the producer's failure did not pass on");
    } catch (const std::runtime_error& error) {
        // The producer's own exception comes out with its text intact, not wrapped in a file
        // error.
        QCOMPARE(error.what(), "serialising failed");
    }

    QCOMPARE(readBytes(target), QByteArray("original bytes"));
    QCOMPARE(folderEntries(env.workDir()), QStringList{QStringLiteral("prefs.xml")});
}

void SafeWriteTest::refusesWhatItMustNotReplace_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("expectedError");
    // The codes matter as much as the refusal, since callers build their messages from them.
    QTest::newRow("read-only file") << "readonly" << int(std::errc::permission_denied);
    QTest::newRow("folder in place of the file") << "folder" << int(std::errc::is_a_directory);
    QTest::newRow("missing parent folder") << "noparent" << int(std::errc::no_such_file_or_directory);
    QTest::newRow("parent is a regular file") << "fileparent" << int(std::errc::not_a_directory);
}

void SafeWriteTest::refusesWhatItMustNotReplace()
{
    QFETCH(QString, setup);
    QFETCH(int, expectedError);
    TestEnvironment env;
    QString target = QStringLiteral("prefs.xml");
    if (setup == QLatin1String("readonly")) {
        env.writeFile(target, "locked settings");
        // No write bit is left for anyone. The test makes no exception for root, who could write
        // such a file anyway, so the refusal has to rest on the permissions.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    } else if (setup == QLatin1String("folder")) {
        // The folder is not empty, so the check at the end can tell whether its contents survived.
        QDir().mkpath(QStringLiteral("prefs.xml/inner"));
    } else if (setup == QLatin1String("noparent")) {
        target = QStringLiteral("missing/prefs.xml");
    } else {
        env.writeFile(QStringLiteral("plain"), "plain file");
        target = QStringLiteral("plain/prefs.xml");
    }
    // Taken once the obstacle is in place, so it serves all four setups, including the one where
    // the folder is empty.
    const QStringList before = folderEntries(env.workDir());

    try {
        writeFileReplacing(fs::u8path(target.toStdString()), "replacement");
        QFAIL("the write must be refused");
    } catch (const fs::filesystem_error& error) {
        // Two error codes are equal only if their categories match too, so the exception has to
        // carry a generic code and not the system's raw number.
        QCOMPARE(error.code(), std::make_error_code(static_cast<std::errc>(expectedError)));
    }

    QCOMPARE(folderEntries(env.workDir()), before);
    if (setup == QLatin1String("readonly")) {
        QCOMPARE(readBytes(target), QByteArray("locked settings"));
        // The refused write must not have unlocked the file on its way.
        QCOMPARE(QFile::permissions(target) & (QFile::WriteOwner | QFile::WriteGroup),
                 QFileDevice::Permissions());
    }
    if (setup == QLatin1String("folder"))
        QVERIFY(QFileInfo(QStringLiteral("prefs.xml/inner")).isDir());
}

void SafeWriteTest::copyReplacesTargetWithSourceBytes()
{
    TestEnvironment env;
    QByteArray source;
    // Larger than 64 KiB, so the copy takes more than one buffer. Steps of 7 run through all 256
    // byte values, including zero and both line-end characters, which a text-mode copy could
    // damage.
    for (int i = 0; i < 70000; ++i)
        source.append(static_cast<char>(i * 7));
    env.writeFile(QStringLiteral("backup.xml"), source);
    const QString target = env.writeFile(QStringLiteral("game/preferences.xml"), "old");

    copyFileReplacing(local("backup.xml"), local("game/preferences.xml"));

    QCOMPARE(readBytes(target), source);
    QCOMPARE(folderEntries(QStringLiteral("game")), QStringList{QStringLiteral("preferences.xml")});
}

void SafeWriteTest::copyFromMissingSourceLeavesTargetUntouched()
{
    TestEnvironment env;
    const QString target = env.writeFile(QStringLiteral("preferences.xml"), "old");
    QDir().mkdir(QStringLiteral("a folder"));

    QVERIFY_THROWS_EXCEPTION(fs::filesystem_error,
                             copyFileReplacing(local("vanished.xml"), local("preferences.xml")));
    // This source exists but has no bytes to read, so checking for existence alone would not be
    // enough.
    QVERIFY_THROWS_EXCEPTION(fs::filesystem_error,
                             copyFileReplacing(local("a folder"), local("preferences.xml")));
#ifdef Q_OS_LINUX
    // Opens fine, then fails to read at offset 0: a read error part-way through a source.
    QVERIFY_THROWS_EXCEPTION(fs::filesystem_error,
                             copyFileReplacing("/proc/self/mem", local("preferences.xml")));
#endif

    QCOMPARE(readBytes(target), QByteArray("old"));
    QCOMPARE(folderEntries(env.workDir()),
             QStringList({QStringLiteral("a folder"), QStringLiteral("preferences.xml")}));
}

void SafeWriteTest::symbolicLinkReplacesItsTarget_data()
{
    QTest::addColumn<QStringList>("links"); // each "link -> where it points", made in order
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("relative link into another folder")
        << QStringList{"prefs.xml -> real/prefs.xml"} << true;
    // The @ is replaced by the work folder, whose path is not known when the rows are made.
    QTest::newRow("absolute link") << QStringList{"prefs.xml -> @/real/prefs.xml"} << true;
    // A relative link counts from the folder it lies in, so real/middle.xml leads to
    // real/prefs.xml. Resolved from the current folder it would lead back to the first link and go
    // round in circles.
    QTest::newRow("chain of links")
        << QStringList{"real/middle.xml -> prefs.xml", "prefs.xml -> real/middle.xml"} << true;
    // The new file has to be created where the link points, not in place of the link.
    QTest::newRow("link to a file not there yet")
        << QStringList{"prefs.xml -> real/prefs.xml"} << false;
}

// The file behind the link gets the new bytes and keeps its permissions; every link stays a link
// and no temporary file is left in either folder.
void SafeWriteTest::symbolicLinkReplacesItsTarget()
{
    SKIP_WITHOUT_SYMBOLIC_LINKS();
    QFETCH(QStringList, links);
    QFETCH(bool, targetExists);
    TestEnvironment env;
    QVERIFY(QDir().mkdir(QStringLiteral("real")));
    if (targetExists) {
        env.writeFile(QStringLiteral("real/prefs.xml"), "old settings");
        // Readable by others but not by the group, a combination that a newly created file would
        // hardly get by default.
        QFile::setPermissions(QStringLiteral("real/prefs.xml"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }
    for (const QString& link : links) {
        const QStringList parts = link.split(QStringLiteral(" -> "));
        QString pointsTo = parts[1];
        pointsTo.replace(QLatin1Char('@'), env.workDir());
        // The first argument is what the link points to, the second is the link itself.
        fs::create_symlink(fs::u8path(pointsTo.toStdString()), fs::u8path(parts[0].toStdString()));
    }
    const QStringList topBefore = folderEntries(env.workDir());

    writeFileReplacing(local("prefs.xml"), "new settings");

    // Read by its real path, since reading through the link would also succeed if the link had
    // been replaced by a file.
    QCOMPARE(readBytes(QStringLiteral("real/prefs.xml")), QByteArray("new settings"));
    for (const QString& link : links)
        QVERIFY2(
            fs::is_symlink(fs::u8path(link.section(QStringLiteral(" -> "), 0, 0).toStdString())),
            qPrintable(link));
    QCOMPARE(folderEntries(env.workDir()), topBefore);
    // Searches for the mark of a temporary name instead of comparing lists, because this folder's
    // contents differ from row to row.
    QVERIFY(!folderEntries(QStringLiteral("real")).join(' ').contains(QStringLiteral(".tmp-")));
    if (targetExists)
        QCOMPARE(QFile::permissions(QStringLiteral("real/prefs.xml")) &
                     (QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther),
                 QFile::WriteOwner | QFile::ReadOther);
}

void SafeWriteTest::fileTheUserMayNotWriteIsRefused_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("replaced");
    // Both modes apply to a file that belongs to root. The other user falls under the last digit:
    // 4 allows reading only, 6 also writing.
    QTest::newRow("owner may write, others may not") << 0644 << false;
    QTest::newRow("everyone may write") << 0666 << true;
}

// A file of root's in a folder that everyone may write, written by another user: the folder
// alone would let the rename through, the file's own permissions decide.
void SafeWriteTest::fileTheUserMayNotWriteIsRefused()
{
#ifdef _WIN32
    QSKIP("Windows has only the read-only attribute, tested above");
#else
    QFETCH(int, mode);
    QFETCH(bool, replaced);
    // Only root can create the file as one user and then act as another.
    if (::geteuid() != 0)
        QSKIP("making a file of another user needs root");
    TestEnvironment env;
    QVERIFY(QDir().mkdir(QStringLiteral("shared")));
    // Opens the folder to everyone, so a refusal can only come from the file.
    fs::permissions("shared", fs::perms::all);
    const QString target = env.writeFile(QStringLiteral("shared/theirs.txt"), "root's bytes");
    fs::permissions(target.toStdString(), static_cast<fs::perms>(mode));

    // The switch to another user cannot be undone by that user, so it happens in a child process
    // and the test itself stays root.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Entered before the switch: the folders above may be closed to the other user.
        int outcome = 3;
        // The groups have to go before the user, because after setuid the process may no longer
        // change them. If one of these calls fails the outcome stays 3, which matches neither
        // expected result.
        if (::chdir("shared") == 0 && ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 &&
            ::setuid(65534) == 0) {
            try {
                writeFileReplacing(local("theirs.txt"), "other user's bytes");
                outcome = 1;
            } catch (const fs::filesystem_error& error) {
                // Compares with the condition, which also accepts an equivalent system code. The
                // exit code is 0 for the expected refusal, 2 for another file error and 1 if the
                // write went through.
                outcome = error.code() == std::errc::permission_denied ? 0 : 2;
            }
        }
        ::_exit(outcome);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // A child ended by a signal, for instance after an exception of another type, has no exit code
    // worth reading.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), replaced ? 1 : 0);
    QCOMPARE(readBytes(target),
             replaced ? QByteArray("other user's bytes") : QByteArray("root's bytes"));
    QCOMPARE(folderEntries(QStringLiteral("shared")), QStringList{QStringLiteral("theirs.txt")});
#endif
}

void SafeWriteTest::newFileNeverReplacesWhatIsThere_data()
{
    QTest::addColumn<QString>("present"); // what has the name: "", "file", "folder" or "link"
    QTest::addColumn<bool>("justBeforeCommit"); // it appears only once the new file is complete

    QTest::newRow("free name") << "" << false;
    QTest::newRow("a file there") << "file" << false;
    QTest::newRow("a folder there") << "folder" << false;
    QTest::newRow("a dangling link there") << "link" << false;
    QTest::newRow("a file appears meanwhile") << "file" << true;
    QTest::newRow("a folder appears meanwhile") << "folder" << true;
}

// The name is claimed in the same step as the new file gets it, so that what another program
// puts there after the caller looked survives, and nothing of the new file stays behind.
void SafeWriteTest::newFileNeverReplacesWhatIsThere()
{
    QFETCH(QString, present);
    QFETCH(bool, justBeforeCommit);
    if (present == QLatin1String("link"))
        SKIP_WITHOUT_SYMBOLIC_LINKS();
    TestEnvironment env;
    const QString name = QStringLiteral("копія.xml");
    const auto putInPlace = [&present, &name] {
        if (present == QLatin1String("file")) {
            QFile other(name);
            // Counts the 17 bytes of the text, so a short write in the setup does not go
            // unnoticed.
            QVERIFY(other.open(QIODevice::WriteOnly) && other.write("another program's") == 17);
        } else if (present == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(name));
        } else if (present == QLatin1String("link")) {
            // An ordinary existence test follows the link and would call the name free, since
            // nowhere.xml does not exist. The link itself must count as taking the name.
            fs::create_symlink("nowhere.xml", fs::u8path(name.toStdString()));
        }
    };
    bool hookRan = false;
    if (justBeforeCommit) {
        safewrite_testing::beforeNextCommit(
            [&](const fs::path& temporary, const fs::path& target) {
                hookRan = true;
                // Confirms that the interference comes late: the new file is already on disk under
                // its temporary name.
                QVERIFY(fs::exists(temporary));
                QCOMPARE(target, fs::u8path(name.toStdString()));
                putInPlace();
            });
    } else {
        putInPlace();
    }

    // A taken name is an expected result, reported as false and not as an exception.
    const bool written = writeNewFile(fs::u8path(name.toStdString()), "new bytes");
    safewrite_testing::beforeNextCommit(nullptr);

    QCOMPARE(hookRan, justBeforeCommit);
    QCOMPARE(written, present.isEmpty());
    // Holds for all rows: one entry under the name, no temporary file, and for the link no
    // nowhere.xml written through it.
    QCOMPARE(folderEntries(env.workDir()), QStringList{name});
    if (present.isEmpty())
        QCOMPARE(readBytes(name), QByteArray("new bytes"));
    else if (present == QLatin1String("file"))
        QCOMPARE(readBytes(name), QByteArray("another program's"));
    else if (present == QLatin1String("folder"))
        QCOMPARE(folderEntries(name), QStringList());
    else
        QCOMPARE(QFile::symLinkTarget(name), QDir::current().absoluteFilePath("nowhere.xml"));
}

void SafeWriteTest::replacingIfUnchanged_data()
{
    QTest::addColumn<QByteArray>("before");    // what the target holds when it is read; null: none
    QTest::addColumn<QByteArray>("meanwhile"); // what another program leaves there once the new
                                               // file is complete; null: nothing, "-": removed
    QTest::addColumn<bool>("replaced");

    const QByteArray read("<root>as read</root>");
    QTest::newRow("unchanged") << read << QByteArray() << true;
    // Only the content counts, so a rewrite that changes nothing but the file's time does not stop
    // the replacement.
    QTest::newRow("rewritten with the same bytes") << read << read << true;
    QTest::newRow("changed") << read << QByteArray("<root>the game's</root>") << false;
    // One letter differs at equal length, so comparing sizes would not notice the change.
    QTest::newRow("changed, same size") << read << QByteArray("<root>as reaD</root>") << false;
    // An empty array is not a null one: here the file remains but has lost its content.
    QTest::newRow("emptied") << read << QByteArray("") << false;
    QTest::newRow("removed") << read << QByteArray("-") << false;
    QTest::newRow("still no file") << QByteArray() << QByteArray() << true;
    QTest::newRow("a file appears") << QByteArray() << QByteArray("<root/>") << false;
}

// What the target held when it was read is what gets replaced, or nothing is: a change another
// program makes up to the moment the new file is complete survives.
void SafeWriteTest::replacingIfUnchanged()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, meanwhile);
    QFETCH(bool, replaced);
    TestEnvironment env;
    const QString name = QStringLiteral("налаштування.xml");
    // Held in a variable of its own so that the bytes outlast the call, whether or not expected
    // makes a copy.
    const std::string beforeBytes = before.toStdString();
    ExpectedContent expected;
    // For a null array expected stays as constructed, which stands for "there was no file".
    if (!before.isNull()) {
        env.writeFile(name, before);
        expected = beforeBytes;
    }
    bool hookRan = false;
    safewrite_testing::beforeNextCommit([&](const fs::path& temporary, const fs::path&) {
        hookRan = true;
        // At this moment the new content is complete, so the changes made below come as late as
        // the hook allows.
        QCOMPARE(readBytes(QString::fromStdString(temporary.u8string())), QByteArray("new bytes"));
        if (meanwhile == "-")
            QVERIFY(QFile::remove(name));
        else if (!meanwhile.isNull())
            env.writeFile(name, meanwhile);
    });

    const bool written =
        writeFileReplacingIfUnchanged(fs::u8path(name.toStdString()), expected, "new bytes");
    safewrite_testing::beforeNextCommit(nullptr);

    // The hook has to run in the refused rows too: the change happens inside it, so it is found by
    // a check made afterwards.
    QVERIFY(hookRan);
    QCOMPARE(written, replaced);
    // What a refusal has to leave behind: the other program's version if it made one, otherwise
    // the content from before.
    const QByteArray left = meanwhile.isNull() ? before : meanwhile;
    if (replaced) {
        QCOMPARE(readBytes(name), QByteArray("new bytes"));
        QCOMPARE(folderEntries(env.workDir()), QStringList{name});
    } else if (left == "-") {
        // A file that was removed stays removed; the refused write must not bring it back.
        QCOMPARE(folderEntries(env.workDir()), QStringList());
    } else {
        QCOMPARE(readBytes(name), left);
        QCOMPARE(folderEntries(env.workDir()), QStringList{name});
    }
}

// Nothing here needs an application object or an event loop, so the test runs without one.
QTEST_APPLESS_MAIN(SafeWriteTest)
#include "tst_safewrite.moc"
