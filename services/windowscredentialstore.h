#pragma once

#include "services/credentialstore.h"

// The Windows Credential Manager through its own API (advapi32): each key is a generic
// credential of the current user named "<prefix><key>". The Credential Manager is always there,
// so the store is always available.
class WindowsCredentialStore : public CredentialStore
{
public:
    explicit WindowsCredentialStore(const QString& targetPrefix = QStringLiteral("Tarnwick/"));

    bool available() override { return true; }
    QString read(const QString& key) override;
    bool write(const QString& key, const QString& value) override;
    bool remove(const QString& key) override;

    // The name under which the Credential Manager keeps the key.
    QString targetName(const QString& key) const { return prefix_ + key; }

    // The Windows error code the last read, write or remove ended with: 0 (ERROR_SUCCESS),
    // ERROR_NOT_FOUND (1168) when nothing was stored under the key, ERROR_INVALID_PARAMETER for
    // a value too long to store, or the code of the call that failed.
    unsigned long lastError() const { return lastError_; }

private:
    QString prefix_;
    unsigned long lastError_ = 0;
};
