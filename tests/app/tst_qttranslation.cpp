#include "app/mainwindow.h"
#include "app/qttranslation.h"
#include "editor/configeditdialog.h"
#include "modalresponder.h"
#include "testenvironment.h"
#include "validation/plainmessagebox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// A button's text as read, without the "&" that marks its shortcut.
QString shown(const QAbstractButton* button)
{
    return button ? button->text().remove(QLatin1Char('&')) : QStringLiteral("<no button>");
}

QStringList& capturedMessages()
{
    static QStringList messages;
    return messages;
}

// The texts of a question box's Yes and No buttons, read while it is open.
QStringList questionButtons()
{
    QStringList texts;
    ModalResponder responder;
    responder.act([&](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        texts << shown(box->button(QMessageBox::Yes)) << shown(box->button(QMessageBox::No));
        box->button(QMessageBox::No)->click();
    });
    showPlainMessage(nullptr, QMessageBox::Question, QStringLiteral("Питання"),
                     QStringLiteral("Продовжити?"), QMessageBox::Yes | QMessageBox::No);
    return texts;
}

} // namespace

// Qt's own texts in Ukrainian once its translation is loaded, as the program does at start; the
// program's own texts stay as they are.
class TestQtTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void missingFile_englishAndOneDiagnosticLine();
    void loaded_questionAndNicknameBoxesInUkrainian();
};

void TestQtTranslation::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

// Runs first: nothing is loaded yet.
void TestQtTranslation::missingFile_englishAndOneDiagnosticLine()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    capturedMessages().clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            capturedMessages().append(text);
        });
    const bool loaded = installQtTranslation(*qApp, empty.path());
    qInstallMessageHandler(previous);

    QVERIFY(!loaded);
    QCOMPARE(capturedMessages().size(), 1);
    QVERIFY2(capturedMessages().first().contains("qtbase_uk.qm"),
             qPrintable(capturedMessages().first()));
    QCOMPARE(questionButtons(), (QStringList{"Yes", "No"}));
}

void TestQtTranslation::loaded_questionAndNicknameBoxesInUkrainian()
{
    QVERIFY2(installQtTranslation(*qApp),
             qPrintable("qtbase_uk.qm not found in " + qtTranslationsFolder()));
    QCOMPARE(questionButtons(), (QStringList{"Так", "Ні"}));

    // The nickname box of the main window.
    TestEnvironment env;
    MainWindow window;
    QString cancelText;
    ModalResponder responder;
    responder.act([&](QWidget* widget) {
        auto* buttons = widget->findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        cancelText = shown(buttons->button(QDialogButtonBox::Cancel));
        buttons->button(QDialogButtonBox::Cancel)->click();
    });
    QTest::mouseClick(window.findChild<QPushButton*>("setUsernameButton"), Qt::LeftButton);
    QCOMPARE(responder.seen().size(), 1);
    QCOMPARE(responder.seen().first().kind, QString("input"));
    QCOMPARE(cancelText, QString("Скасувати"));

    // The editor's own buttons keep their English words.
    ConfigEditDialog editor(FilteredSettings{}, std::filesystem::path("preferences.xml"));
    QCOMPARE(editor.findChild<QPushButton*>("saveButton")->text(), QString("Save"));
    QCOMPARE(editor.findChild<QPushButton*>("cancelButton")->text(), QString("Cancel"));
}

QTEST_MAIN(TestQtTranslation)
#include "tst_qttranslation.moc"
