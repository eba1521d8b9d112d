#pragma once

#include "online/credentialstore.h"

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

private:
    QString prefix_;
};
