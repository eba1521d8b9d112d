#include "services/windowscredentialstore.h"

#include <QUuid>
#include <QtTest>
// wincred.h needs the types windows.h declares first.
// clang-format off
#include <windows.h>
#include <wincred.h>
// clang-format on

// Each test uses names of its own, so a run on a real Windows machine never meets the user's
// stored keys, and removes them again.
class TestWindowsCredentialStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writeReadReplaceRemove_roundTrip_data();
    void writeReadReplaceRemove_roundTrip();
    void missingKey_readsEmptyAndRemovesFine();
    void storedAsGenericCredentialUnderOwnName();
    void keysDoNotSeeEachOther();
    void tooLongKey_refusedAndEarlierKeptUnchanged();
    void missingKey_reasonTakenBeforeLogging_data();
    void missingKey_reasonTakenBeforeLogging();

private:
    QString prefix_;
    std::unique_ptr<WindowsCredentialStore> store_;
};

void TestWindowsCredentialStore::init()
{
    prefix_ = QStringLiteral("Tarnwick-test-%1/").arg(QUuid::createUuid().toString(QUuid::Id128));
    store_ = std::make_unique<WindowsCredentialStore>(prefix_);
}

void TestWindowsCredentialStore::cleanup()
{
    store_->remove(QStringLiteral("a"));
    store_->remove(QStringLiteral("b"));
}

void TestWindowsCredentialStore::writeReadReplaceRemove_roundTrip_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("ascii") << "AIzaSyD-0123456789"
                           << "e3b0c44298fc1c14";
    QTest::newRow("cyrillic and symbols")
        << QStringLiteral("ключ з пробілом & <знаками>") << QStringLiteral("ще 🙂");
    // The Credential Manager's limit is 2,560 bytes of UTF-8 here.
    QTest::newRow("longest key") << QString(2560, QLatin1Char('x')) << "short";
    QTest::newRow("long cyrillic key") << QString(1280, QChar(0x0457)) << "short";
}

void TestWindowsCredentialStore::writeReadReplaceRemove_roundTrip()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QVERIFY(store_->available());
    QVERIFY(store_->write(QStringLiteral("a"), first));
    QCOMPARE(store_->read(QStringLiteral("a")), first);
    QVERIFY(store_->write(QStringLiteral("a"), second));
    QCOMPARE(store_->read(QStringLiteral("a")), second);
    QVERIFY(store_->remove(QStringLiteral("a")));
    QCOMPARE(store_->read(QStringLiteral("a")), QString());
}

void TestWindowsCredentialStore::missingKey_readsEmptyAndRemovesFine()
{
    QCOMPARE(store_->read(QStringLiteral("a")), QString());
    QVERIFY(store_->remove(QStringLiteral("a")));
}

void TestWindowsCredentialStore::storedAsGenericCredentialUnderOwnName()
{
    QVERIFY(store_->write(QStringLiteral("a"), QStringLiteral("секрет")));
    const QString target = prefix_ + QStringLiteral("a");
    PCREDENTIALW credential = nullptr;
    QVERIFY(CredReadW(reinterpret_cast<const wchar_t*>(target.utf16()), CRED_TYPE_GENERIC, 0,
                      &credential));
    const QByteArray blob(reinterpret_cast<const char*>(credential->CredentialBlob),
                          static_cast<int>(credential->CredentialBlobSize));
    const DWORD persist = credential->Persist;
    CredFree(credential);
    QCOMPARE(blob, QStringLiteral("секрет").toUtf8());
    QCOMPARE(persist, DWORD(CRED_PERSIST_LOCAL_MACHINE));
}

void TestWindowsCredentialStore::keysDoNotSeeEachOther()
{
    QVERIFY(store_->write(QStringLiteral("a"), QStringLiteral("1")));
    QVERIFY(store_->write(QStringLiteral("b"), QStringLiteral("2")));
    QVERIFY(store_->remove(QStringLiteral("a")));
    QCOMPARE(store_->read(QStringLiteral("a")), QString());
    QCOMPARE(store_->read(QStringLiteral("b")), QStringLiteral("2"));
    // The same key under another program's prefix is another credential.
    WindowsCredentialStore other(prefix_ + QStringLiteral("other/"));
    QCOMPARE(other.read(QStringLiteral("b")), QString());
}

void TestWindowsCredentialStore::tooLongKey_refusedAndEarlierKeptUnchanged()
{
    QVERIFY(store_->write(QStringLiteral("a"), QStringLiteral("earlier")));
    QTest::ignoreMessage(QtWarningMsg, "The credential \"a\" is too long to store");
    QVERIFY(!store_->write(QStringLiteral("a"), QString(2561, QLatin1Char('x'))));
    QCOMPARE(store_->read(QStringLiteral("a")), QStringLiteral("earlier"));
}

// Qt's message handler on Windows writes through OutputDebugString, which may change the
// thread's last error; this one changes it on purpose, so that a reason taken after logging is
// the wrong one.
static QStringList loggedMessages;
static void overwriteLastErrorWhenLogging(QtMsgType, const QMessageLogContext&,
                                          const QString& message)
{
    loggedMessages << message;
    SetLastError(ERROR_ACCESS_DENIED);
}

void TestWindowsCredentialStore::missingKey_reasonTakenBeforeLogging_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("read") << "read";
    QTest::newRow("remove") << "remove";
}

void TestWindowsCredentialStore::missingKey_reasonTakenBeforeLogging()
{
    QFETCH(QString, call);
    QVERIFY(store_->write(QStringLiteral("b"), QStringLiteral("stored")));
    QCOMPARE(store_->lastError(), 0ul);

    loggedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(overwriteLastErrorWhenLogging);
    const bool succeeded = call == QLatin1String("read")
                               ? store_->read(QStringLiteral("a")).isNull()
                               : store_->remove(QStringLiteral("a"));
    const unsigned long reason = store_->lastError();
    qInstallMessageHandler(previous);

    QVERIFY(succeeded);
    QVERIFY2(!loggedMessages.isEmpty(), "the call logged nothing after the store's answer");
    QCOMPARE(reason, static_cast<unsigned long>(ERROR_NOT_FOUND));
    // A key that is there is still read as it was stored.
    QCOMPARE(store_->read(QStringLiteral("b")), QStringLiteral("stored"));
    QCOMPARE(store_->lastError(), 0ul);
}

QTEST_APPLESS_MAIN(TestWindowsCredentialStore)
#include "tst_windowscredentialstore.moc"
