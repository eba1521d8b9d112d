/*
 * Reads, writes and removals check the availability flag first, so switching it off hides the
 * values without erasing them, and switching it on brings them back.
 */
#include "services/memorycredentialstore.h"

QString MemoryCredentialStore::read(const QString& key)
{
    return available_ ? values_.value(key) : QString();
}

bool MemoryCredentialStore::write(const QString& key, const QString& value)
{
    if (!available_) {
        return false;
    }
    values_.insert(key, value);
    return true;
}

bool MemoryCredentialStore::remove(const QString& key)
{
    if (!available_) {
        return false;
    }
    values_.remove(key);
    return true;
}
