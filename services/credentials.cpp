/*
 * Finds a credential's value and its origin in one lookup, and owns the store which that lookup
 * reads. The first source that is not blank wins, and the result is not cached here, so a key
 * saved or removed counts from the next call. The store is created on first use and can be
 * swapped, which destroys the previous one.
 */
#include "services/credentials.h"

#include <QtGlobal>
#include <utility>

#ifdef Q_OS_WIN
#include "services/windowscredentialstore.h"
using SystemCredentialStore = WindowsCredentialStore;
#else
#include "services/keychaincredentialstore.h"
using SystemCredentialStore = KeychainCredentialStore;
#endif

#ifndef TARNWICK_WG_APPLICATION_ID_DEFAULT
#define TARNWICK_WG_APPLICATION_ID_DEFAULT ""
#endif

namespace {

std::unique_ptr<CredentialStore>& installedStore()
{
    static std::unique_ptr<CredentialStore> store;
    return store;
}

QString builtInValue(const CredentialName& name)
{
    // Compared by text rather than by address, so a copy of the CredentialName matches too.
    if (qstrcmp(name.storeKey, kWgApplicationId.storeKey) == 0) {
        return QString::fromLatin1(TARNWICK_WG_APPLICATION_ID_DEFAULT).trimmed();
    }
    return {};
}

struct Resolved
{
    QString value;
    CredentialSource source = CredentialSource::None;
};

Resolved resolve(const CredentialName& name)
{
    // Trimmed before the test, so a variable holding only spaces counts as unset and the store is
    // asked next.
    const QString fromEnvironment = qEnvironmentVariable(name.environmentVariable).trimmed();
    if (!fromEnvironment.isEmpty()) {
        return {fromEnvironment, CredentialSource::Environment};
    }
    const QString fromStore = credentialStore().read(QString::fromLatin1(name.storeKey)).trimmed();
    if (!fromStore.isEmpty()) {
        return {fromStore, CredentialSource::Store};
    }
    const QString builtIn = builtInValue(name);
    if (!builtIn.isEmpty()) {
        return {builtIn, CredentialSource::BuiltIn};
    }
    return {};
}

} // namespace

QString wgApplicationId()
{
    return credentialValue(kWgApplicationId);
}

QString geminiApiKey()
{
    return credentialValue(kGeminiApiKey);
}

QString credentialValue(const CredentialName& name)
{
    return resolve(name).value;
}

CredentialSource credentialSource(const CredentialName& name)
{
    return resolve(name).source;
}

CredentialStore& credentialStore()
{
    std::unique_ptr<CredentialStore>& store = installedStore();
    if (!store) {
        store = std::make_unique<SystemCredentialStore>();
    }
    return *store;
}

// References obtained earlier from credentialStore() dangle after this, so the store has to be
// fetched anew.
void installCredentialStore(std::unique_ptr<CredentialStore> store)
{
    installedStore() = std::move(store);
}

MemoryCredentialStore& installMemoryCredentialStore()
{
    auto store = std::make_unique<MemoryCredentialStore>();
    // Moving the pointer does not move the object, so this reference stays good until another
    // store is installed.
    MemoryCredentialStore& installed = *store;
    installCredentialStore(std::move(store));
    return installed;
}
