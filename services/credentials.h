#pragma once

#include <QString>
#include <memory>

#include "services/credentialstore.h"
#include "services/memorycredentialstore.h"

// The two secrets the online services need. Each is read from the environment first, then from
// the credential store; the application id may also have a default compiled in (the CMake cache
// variable TARNWICK_WG_APPLICATION_ID, empty unless set). A credential is never logged.
struct CredentialName
{
    const char* storeKey;
    const char* environmentVariable;
};

inline constexpr CredentialName kWgApplicationId{"wg_application_id", "WG_APPLICATION_ID"};
inline constexpr CredentialName kGeminiApiKey{"gemini_api_key", "GEMINI_API_KEY"};

enum class CredentialSource
{
    None,
    Environment,
    Store,
    BuiltIn,
};

// Empty when the credential is configured nowhere.
QString wgApplicationId();
QString geminiApiKey();

QString credentialValue(const CredentialName& name);
CredentialSource credentialSource(const CredentialName& name);

// The store the program reads and writes: the system's (QtKeychain) unless another is installed.
CredentialStore& credentialStore();
// Replaces the store; nullptr goes back to the system's. Tests install a MemoryCredentialStore
// so that they never touch the user's real credentials.
void installCredentialStore(std::unique_ptr<CredentialStore> store);
// Installs a fresh, empty in-memory store and returns it (owned by the installation).
MemoryCredentialStore& installMemoryCredentialStore();
