/*
 * Maps reading, writing and removing onto single calls to the Windows credential functions. Each
 * call turns its key into a target name, and values travel as UTF-8 bytes, encoded on writing and
 * decoded on reading. A key that is not there is an ordinary answer: read gives an empty string
 * and remove reports success, both without a warning. Other failures are logged with the key, not
 * the value.
 */
#include "online/windowscredentialstore.h"

#include <QByteArray>
#include <QtDebug>
// wincred.h needs the types windows.h declares first.
// clang-format off
#include <windows.h>
#include <wincred.h>
// clang-format on

namespace {

// A generic credential holds up to 5 x 512 bytes (CRED_MAX_CREDENTIAL_BLOB_SIZE in the Windows
// SDK); MinGW-w64's wincred.h still carries the 512 of older systems.
constexpr int kMaxBlobBytes = 5 * 512;

const wchar_t* wide(const QString& text)
{
    // QString keeps its text as null-terminated UTF-16, which is what wchar_t holds on Windows.
    // The pointer is good only while the string lives unchanged, so callers keep the string alive
    // across the API call.
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

QString lastErrorText()
{
    return QStringLiteral("error %1").arg(GetLastError());
}

} // namespace

WindowsCredentialStore::WindowsCredentialStore(const QString& targetPrefix) : prefix_(targetPrefix)
{
}

QString WindowsCredentialStore::read(const QString& key)
{
    const QString target = targetName(key);
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(wide(target), CRED_TYPE_GENERIC, 0, &credential)) {
        if (GetLastError() != ERROR_NOT_FOUND) {
            qWarning() << "Reading the credential" << key << "failed:" << lastErrorText();
        }
        return {};
    }
    // The blob has a length and no terminator, and CredFree releases its memory, so the bytes are
    // copied out first.
    const QByteArray blob(reinterpret_cast<const char*>(credential->CredentialBlob),
                          static_cast<int>(credential->CredentialBlobSize));
    CredFree(credential);
    return QString::fromUtf8(blob);
}

bool WindowsCredentialStore::write(const QString& key, const QString& value)
{
    const QString target = targetName(key);
    QByteArray blob = value.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 1300 Cyrillic letters take 2600 bytes and are
    // refused, since 2560 is the most allowed.
    if (blob.size() > kMaxBlobBytes) {
        SecureZeroMemory(blob.data(), static_cast<SIZE_T>(blob.size()));
        qWarning() << "The credential" << key << "is too long to store";
        return false;
    }
    QString userName = QStringLiteral("Tarnwick");
    CREDENTIALW credential = {};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = const_cast<wchar_t*>(wide(target));
    credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
    // Kept for this user on this machine, not carried to other machines with a roaming profile.
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    credential.UserName = const_cast<wchar_t*>(wide(userName));
    const bool written = CredWriteW(&credential, 0);
    SecureZeroMemory(blob.data(), static_cast<SIZE_T>(blob.size()));
    if (!written) {
        qWarning() << "Storing the credential" << key << "failed:" << lastErrorText();
    }
    return written;
}

bool WindowsCredentialStore::remove(const QString& key)
{
    if (CredDeleteW(wide(targetName(key)), CRED_TYPE_GENERIC, 0) ||
        GetLastError() == ERROR_NOT_FOUND) {
        return true;
    }
    qWarning() << "Removing the credential" << key << "failed:" << lastErrorText();
    return false;
}
