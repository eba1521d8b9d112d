#pragma once

#include <QString>

// A place where secrets are kept between runs, addressed by short key names.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // False where the system offers no credential store (a Linux desktop without a Secret
    // Service); then nothing can be written and every read gives an empty string.
    virtual bool available() = 0;
    // The stored value, or an empty string when nothing is stored under the key.
    virtual QString read(const QString& key) = 0;
    virtual bool write(const QString& key, const QString& value) = 0;
    // Removing a key that is not stored succeeds.
    virtual bool remove(const QString& key) = 0;
};
