/*
 * Builds a form with one group per key and carries out saving and removal through the shared
 * credential store. The constructor binds each row to its credential and asks once whether the
 * store is usable; the widgets are then built from that answer, and refreshRow fills in the status
 * and the button state. After a write or a removal refreshRow runs again, so the row shows the
 * state the attempt left behind. Stored keys are not put into the edit fields, which serve only
 * for typing new ones.
 */
#include "services/apikeysdialog.h"

#include "validation/plainmessagebox.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Describes where the value in effect comes from, which need not be the store even when a key is
// saved there.
QString statusText(const CredentialName& name)
{
    switch (credentialSource(name)) {
    case CredentialSource::Environment:
        return QStringLiteral("Задано змінною середовища %1 (вона має перевагу).")
            .arg(QString::fromLatin1(name.environmentVariable));
    case CredentialSource::Store:
        return QStringLiteral("Збережено у сховищі облікових даних.");
    case CredentialSource::BuiltIn:
        return QStringLiteral("Використовується вбудоване значення.");
    case CredentialSource::None:
        break;
    }
    return QStringLiteral("Не налаштовано.");
}

} // namespace

ApiKeysDialog::ApiKeysDialog(QWidget* parent) : QDialog(parent)
{
    // The names must be set before refreshRow, which dereferences them, and storeAvailable_ before
    // setupUi, which decides from it what to enable.
    wgApplicationIdRow_.name = &kWgApplicationId;
    geminiApiKeyRow_.name = &kGeminiApiKey;
    storeAvailable_ = credentialStore().available();
    setupUi();
    refreshRow(wgApplicationIdRow_);
    refreshRow(geminiApiKeyRow_);
}

void ApiKeysDialog::setupUi()
{
    setWindowTitle(QStringLiteral("Ключі API"));
    setMinimumWidth(480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    auto* intro = new QLabel(
        QStringLiteral("Ключі зберігаються у сховищі облікових даних системи і не записуються у "
                       "файли програми. Змінні середовища WG_APPLICATION_ID і GEMINI_API_KEY, "
                       "якщо задані, мають перевагу над збереженими ключами. Порожнє поле "
                       "залишає збережений ключ без змін."),
        this);
    intro->setObjectName(QStringLiteral("introLabel"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    storeUnavailableLabel = new QLabel(
        QStringLiteral("Сховище облікових даних системи недоступне (наприклад, не запущено "
                       "Secret Service), тому ключі не можна зберегти тут. Задайте їх у змінних "
                       "середовища WG_APPLICATION_ID і GEMINI_API_KEY."),
        this);
    storeUnavailableLabel->setObjectName(QStringLiteral("storeUnavailableLabel"));
    storeUnavailableLabel->setWordWrap(true);
    storeUnavailableLabel->setStyleSheet(QStringLiteral("color: #b00020;"));
    storeUnavailableLabel->setVisible(!storeAvailable_);
    layout->addWidget(storeUnavailableLabel);

    layout->addWidget(createKeyGroup(
        wgApplicationIdRow_, QStringLiteral("Статистика гравця (Wargaming API)"),
        QStringLiteral("Ідентифікатор застосунку:"), QStringLiteral("wgApplicationId")));
    layout->addWidget(createKeyGroup(geminiApiKeyRow_,
                                     QStringLiteral("AI Помічник (Google Gemini API)"),
                                     QStringLiteral("Ключ API:"), QStringLiteral("geminiApiKey")));

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    saveButton = new QPushButton(QStringLiteral("Зберегти"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setDefault(true);
    saveButton->setEnabled(storeAvailable_);
    cancelButton = new QPushButton(QStringLiteral("Скасувати"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    buttonRow->addWidget(saveButton);
    buttonRow->addWidget(cancelButton);
    layout->addLayout(buttonRow);

    connect(saveButton, &QPushButton::clicked, this, &ApiKeysDialog::onSaveClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills in the row's widget pointers, so it has to run before refreshRow uses them. The prefix
// keeps the object names of the two groups apart, for example wgApplicationIdEdit and
// geminiApiKeyEdit.
QWidget* ApiKeysDialog::createKeyGroup(KeyRow& row, const QString& title, const QString& label,
                                       const QString& objectPrefix)
{
    auto* group = new QGroupBox(title, this);
    auto* form = new QFormLayout(group);

    auto* editRow = new QHBoxLayout;
    row.edit = new QLineEdit(group);
    row.edit->setObjectName(objectPrefix + QStringLiteral("Edit"));
    row.edit->setEchoMode(QLineEdit::Password);
    row.edit->setPlaceholderText(QStringLiteral("Новий ключ"));
    row.edit->setEnabled(storeAvailable_);
    editRow->addWidget(row.edit, 1);
    row.removeButton = new QPushButton(QStringLiteral("Видалити"), group);
    row.removeButton->setObjectName(objectPrefix + QStringLiteral("RemoveButton"));
    // Push buttons in a dialog are auto-default; without this, Enter on a focused remove button
    // would delete the key instead of going to the default Save button.
    row.removeButton->setAutoDefault(false);
    editRow->addWidget(row.removeButton);
    form->addRow(label, editRow);

    row.statusLabel = new QLabel(group);
    row.statusLabel->setObjectName(objectPrefix + QStringLiteral("StatusLabel"));
    row.statusLabel->setWordWrap(true);
    form->addRow(QStringLiteral("Стан:"), row.statusLabel);

    // The lambda holds the row by reference, which works because the rows are members of the
    // dialog; a local row would leave it dangling.
    connect(row.removeButton, &QPushButton::clicked, this, [this, &row] { removeKey(row); });
    return group;
}

void ApiKeysDialog::refreshRow(KeyRow& row)
{
    row.statusLabel->setText(statusText(*row.name));
    // Asked of the store directly rather than through credentialSource, where an environment
    // variable hides a saved key. With both set, the status names the variable and the saved key
    // can still be removed.
    const bool stored = storeAvailable_ &&
                        !credentialStore().read(QString::fromLatin1(row.name->storeKey)).isEmpty();
    row.removeButton->setEnabled(stored);
}

void ApiKeysDialog::removeKey(KeyRow& row)
{
    // A key that is already gone counts as removed, so the message appears only on a real failure;
    // the row is refreshed either way.
    if (!credentialStore().remove(QString::fromLatin1(row.name->storeKey))) {
        showPlainMessage(this, QMessageBox::Warning, QStringLiteral("Ключі API"),
                         QStringLiteral("Не вдалося видалити ключ зі сховища облікових даних."));
    }
    refreshRow(row);
}

void ApiKeysDialog::onSaveClicked()
{
    // Rows are saved one by one, with no rollback. If the first is written and the second fails,
    // the first stays stored with its field cleared, and the dialog stays open with the second's
    // text still in place, so another Save retries only that one.
    for (KeyRow* row : {&wgApplicationIdRow_, &geminiApiKeyRow_}) {
        const QString value = row->edit->text().trimmed();
        if (value.isEmpty()) {
            continue;
        }
        if (!credentialStore().write(QString::fromLatin1(row->name->storeKey), value)) {
            showPlainMessage(this, QMessageBox::Warning, QStringLiteral("Ключі API"),
                             QStringLiteral("Не вдалося зберегти ключ у сховищі облікових даних."));
            refreshRow(*row);
            return;
        }
        row->edit->clear();
        refreshRow(*row);
    }
    accept();
}
