#pragma once

#include <QDialog>

#include "services/credentials.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Lets the user enter, replace or remove the two service keys in the system's credential store,
// so that no environment variable is needed (the usual case on Windows).
class ApiKeysDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ApiKeysDialog(QWidget* parent = nullptr);

private slots:
    void onSaveClicked();

private:
    struct KeyRow
    {
        const CredentialName* name = nullptr;
        QLineEdit* edit = nullptr;
        QLabel* statusLabel = nullptr;
        QPushButton* removeButton = nullptr;
    };

    void setupUi();
    QWidget* createKeyGroup(KeyRow& row, const QString& title, const QString& label,
                            const QString& objectPrefix);
    void removeKey(KeyRow& row);
    void refreshRow(KeyRow& row);

    bool storeAvailable_ = false;
    KeyRow wgApplicationIdRow_;
    KeyRow geminiApiKeyRow_;
    QLabel* storeUnavailableLabel = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
