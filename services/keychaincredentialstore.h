#pragma once

#include <optional>

#include "services/credentialstore.h"

// The operating system's credential store (Windows Credential Manager, the Secret Service on
// Linux, the macOS keychain) through QtKeychain. Calls wait for the store's answer in a local
// event loop, so they must be made from the GUI thread.
class KeychainCredentialStore : public CredentialStore
{
public:
    bool available() override;
    QString read(const QString& key) override;
    bool write(const QString& key, const QString& value) override;
    bool remove(const QString& key) override;

private:
    // Learned from the first answer of the store; a missing back end does not come back during
    // one run.
    std::optional<bool> available_;
};
