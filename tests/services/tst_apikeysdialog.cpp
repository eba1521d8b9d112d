#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include "modalresponder.h"
#include "services/apikeysdialog.h"
#include "services/credentials.h"
#include "testenvironment.h"

namespace {

// A store that is there but refuses every change, as a locked keychain does.
class RefusingStore : public MemoryCredentialStore
{
public:
    bool write(const QString&, const QString&) override { return false; }
    bool remove(const QString&) override { return false; }
};

template <typename T> T* child(ApiKeysDialog& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qWarning("no widget named %s", name);
    return widget;
}

} // namespace

class TestApiKeysDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void form_maskedInputsAndTexts();
    void status_namesWhereEachKeyComesFrom_data();
    void status_namesWhereEachKeyComesFrom();
    void save_storesEnteredKeysTrimmedAndKeepsBlankOnes();
    void remove_takesTheKeyOutOfTheStore();
    void unavailableStore_saysSoAndNamesTheVariables();
    void refusedWrite_warnsAndStaysOpen();

private:
    std::unique_ptr<TestEnvironment> env_;
};

void TestApiKeysDialog::init()
{
    env_ = std::make_unique<TestEnvironment>();
    installMemoryCredentialStore();
    qunsetenv("WG_APPLICATION_ID");
    qunsetenv("GEMINI_API_KEY");
}

void TestApiKeysDialog::cleanup()
{
    qunsetenv("WG_APPLICATION_ID");
    qunsetenv("GEMINI_API_KEY");
    env_.reset();
}

void TestApiKeysDialog::form_maskedInputsAndTexts()
{
    ApiKeysDialog dialog;
    QCOMPARE(dialog.windowTitle(), QString("Ключі API"));
    for (const char* name : {"wgApplicationIdEdit", "geminiApiKeyEdit"}) {
        auto* edit = child<QLineEdit>(dialog, name);
        QVERIFY(edit);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QVERIFY(edit->isEnabled());
        QCOMPARE(edit->text(), QString()); // a stored key is never shown, not even masked
    }
    QCOMPARE(child<QLabel>(dialog, "introLabel")->text(),
             QString("Ключі зберігаються у сховищі облікових даних системи і не записуються у "
                     "файли програми. Змінні середовища WG_APPLICATION_ID і GEMINI_API_KEY, "
                     "якщо задані, мають перевагу над збереженими ключами. Порожнє поле "
                     "залишає збережений ключ без змін."));
    QVERIFY(child<QLabel>(dialog, "storeUnavailableLabel")->isHidden());
    QCOMPARE(child<QPushButton>(dialog, "saveButton")->text(), QString("Зберегти"));
    QCOMPARE(child<QPushButton>(dialog, "cancelButton")->text(), QString("Скасувати"));
    QCOMPARE(child<QPushButton>(dialog, "geminiApiKeyRemoveButton")->text(), QString("Видалити"));
}

void TestApiKeysDialog::status_namesWhereEachKeyComesFrom_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("wgStatus"); // %1: the variable's name
    QTest::addColumn<bool>("removable");

    QTest::newRow("nowhere") << ""
                             << ""
                             << "Не налаштовано." << false;
    QTest::newRow("store") << ""
                           << "k1"
                           << "Збережено у сховищі облікових даних." << true;
    QTest::newRow("environment over store")
        << "k2"
        << "k1"
        << "Задано змінною середовища %1 (вона має перевагу)." << true;
    QTest::newRow("environment only")
        << "k2"
        << ""
        << "Задано змінною середовища %1 (вона має перевагу)." << false;
}

void TestApiKeysDialog::status_namesWhereEachKeyComesFrom()
{
    QFETCH(QString, environment);
    QFETCH(QString, stored);
    QFETCH(QString, wgStatus);
    QFETCH(bool, removable);

    for (const auto& [name, prefix] : {std::pair{kWgApplicationId, "wgApplicationId"},
                                       std::pair{kGeminiApiKey, "geminiApiKey"}}) {
        MemoryCredentialStore& store = installMemoryCredentialStore();
        if (!stored.isEmpty())
            store.write(name.storeKey, stored);
        if (!environment.isEmpty())
            qputenv(name.environmentVariable, environment.toUtf8());
        else
            qunsetenv(name.environmentVariable);

        ApiKeysDialog dialog;
        const QString status =
            child<QLabel>(dialog, (prefix + std::string("StatusLabel")).c_str())->text();
        QCOMPARE(status, QString(wgStatus).replace("%1", name.environmentVariable));
        QCOMPARE(
            child<QPushButton>(dialog, (prefix + std::string("RemoveButton")).c_str())->isEnabled(),
            removable);
        qunsetenv(name.environmentVariable);
    }
}

void TestApiKeysDialog::save_storesEnteredKeysTrimmedAndKeepsBlankOnes()
{
    MemoryCredentialStore& store = installMemoryCredentialStore();
    store.write(kGeminiApiKey.storeKey, "old-ai-key");

    ApiKeysDialog dialog;
    child<QLineEdit>(dialog, "wgApplicationIdEdit")->setText("  0123456789abcdef0123456789abcdef ");
    child<QLineEdit>(dialog, "geminiApiKeyEdit")->setText("   ");
    QTest::mouseClick(child<QPushButton>(dialog, "saveButton"), Qt::LeftButton);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(store.read(kWgApplicationId.storeKey), QString("0123456789abcdef0123456789abcdef"));
    QCOMPARE(store.read(kGeminiApiKey.storeKey), QString("old-ai-key"));
    QCOMPARE(wgApplicationId(), QString("0123456789abcdef0123456789abcdef"));

    // Cancel stores nothing.
    ApiKeysDialog second;
    child<QLineEdit>(second, "geminiApiKeyEdit")->setText("typed-then-cancelled");
    QTest::mouseClick(child<QPushButton>(second, "cancelButton"), Qt::LeftButton);
    QCOMPARE(second.result(), int(QDialog::Rejected));
    QCOMPARE(store.read(kGeminiApiKey.storeKey), QString("old-ai-key"));
}

void TestApiKeysDialog::remove_takesTheKeyOutOfTheStore()
{
    MemoryCredentialStore& store = installMemoryCredentialStore();
    store.write(kGeminiApiKey.storeKey, "ai-key");
    store.write(kWgApplicationId.storeKey, "wg-id");

    ApiKeysDialog dialog;
    auto* remove = child<QPushButton>(dialog, "geminiApiKeyRemoveButton");
    QVERIFY(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);

    QVERIFY(!store.contains(kGeminiApiKey.storeKey));
    QCOMPARE(store.read(kWgApplicationId.storeKey), QString("wg-id"));
    QCOMPARE(child<QLabel>(dialog, "geminiApiKeyStatusLabel")->text(), QString("Не налаштовано."));
    QVERIFY(!remove->isEnabled());
}

void TestApiKeysDialog::unavailableStore_saysSoAndNamesTheVariables()
{
    installMemoryCredentialStore().setAvailable(false);
    qputenv("GEMINI_API_KEY", "from-env");

    ApiKeysDialog dialog;
    auto* label = child<QLabel>(dialog, "storeUnavailableLabel");
    QVERIFY(!label->isHidden());
    QCOMPARE(label->text(),
             QString("Сховище облікових даних системи недоступне (наприклад, не запущено Secret "
                     "Service), тому ключі не можна зберегти тут. Задайте їх у змінних середовища "
                     "WG_APPLICATION_ID і GEMINI_API_KEY."));
    for (const char* name :
         {"wgApplicationIdEdit", "geminiApiKeyEdit", "wgApplicationIdRemoveButton",
          "geminiApiKeyRemoveButton", "saveButton"})
        QVERIFY2(!child<QWidget>(dialog, name)->isEnabled(), name);
    QVERIFY(child<QPushButton>(dialog, "cancelButton")->isEnabled());
    QCOMPARE(child<QLabel>(dialog, "geminiApiKeyStatusLabel")->text(),
             QString("Задано змінною середовища GEMINI_API_KEY (вона має перевагу)."));
}

void TestApiKeysDialog::refusedWrite_warnsAndStaysOpen()
{
    auto refusing = std::make_unique<RefusingStore>();
    RefusingStore& store = *refusing;
    store.MemoryCredentialStore::write(kGeminiApiKey.storeKey, "kept");
    installCredentialStore(std::move(refusing));
    ModalResponder responder;
    responder.press(QMessageBox::Ok).press(QMessageBox::Ok);

    ApiKeysDialog dialog;
    dialog.show();
    child<QLineEdit>(dialog, "geminiApiKeyEdit")->setText("new-key");
    QTest::mouseClick(child<QPushButton>(dialog, "saveButton"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(dialog, "geminiApiKeyRemoveButton"), Qt::LeftButton);

    QCOMPARE(responder.seen().size(), 2);
    QCOMPARE(responder.seen()[0].kind, QString("warning"));
    QCOMPARE(responder.seen()[0].title, QString("Ключі API"));
    QCOMPARE(responder.seen()[0].text,
             QString("Не вдалося зберегти ключ у сховищі облікових даних."));
    QCOMPARE(responder.seen()[1].text,
             QString("Не вдалося видалити ключ зі сховища облікових даних."));
    for (const SeenBox& box : responder.seen())
        QCOMPARE(box.textFormat, Qt::PlainText);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(store.read(kGeminiApiKey.storeKey), QString("kept"));
}

QTEST_MAIN(TestApiKeysDialog)
#include "tst_apikeysdialog.moc"
