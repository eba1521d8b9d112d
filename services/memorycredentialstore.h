#pragma once

#include <QHash>

#include "services/credentialstore.h"

// Keeps credentials in memory only: the stand-in for the system store in tests.
class MemoryCredentialStore : public CredentialStore
{
public:
    bool available() override { return available_; }
    QString read(const QString& key) override;
    bool write(const QString& key, const QString& value) override;
    bool remove(const QString& key) override;

    // Makes the store behave like a system without a credential store.
    void setAvailable(bool available) { available_ = available; }
    bool contains(const QString& key) const { return values_.contains(key); }

private:
    QHash<QString, QString> values_;
    bool available_ = true;
};
