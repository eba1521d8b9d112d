#include "services/windowscredentialstore.h"

#include <QByteArray>
#include <QByteArrayView>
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
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

// The code of the call that has just returned. Taken before anything else runs: logging calls
// into Windows (Qt's message handler writes through OutputDebugString) and may overwrite it.
DWORD outcomeOf(BOOL succeeded)
{
    return succeeded ? ERROR_SUCCESS : GetLastError();
}

QString errorText(DWORD error)
{
    return QStringLiteral("error %1").arg(error);
}

// A secret's bytes are overwritten before their memory goes back to the heap, where a crash dump
// or the next allocation could show them.
void wipe(void* bytes, std::size_t size)
{
    if (bytes != nullptr && size != 0)
        SecureZeroMemory(bytes, static_cast<SIZE_T>(size));
}

} // namespace

WindowsCredentialStore::WindowsCredentialStore(const QString& targetPrefix) : prefix_(targetPrefix)
{
}

QString WindowsCredentialStore::read(const QString& key)
{
    const QString target = targetName(key);
    PCREDENTIALW credential = nullptr;
    lastError_ = outcomeOf(CredReadW(wide(target), CRED_TYPE_GENERIC, 0, &credential));
    if (lastError_ == ERROR_NOT_FOUND) {
        qDebug() << "No credential is stored for" << key;
        return {};
    }
    if (lastError_ != ERROR_SUCCESS) {
        qWarning() << "Reading the credential" << key << "failed:" << errorText(lastError_);
        return {};
    }
    // Decoded straight from the store's buffer, so that no other copy of the bytes is left.
    const QString value =
        QString::fromUtf8(QByteArrayView(reinterpret_cast<const char*>(credential->CredentialBlob),
                                         static_cast<qsizetype>(credential->CredentialBlobSize)));
    wipe(credential->CredentialBlob, credential->CredentialBlobSize);
    CredFree(credential);
    return value;
}

bool WindowsCredentialStore::write(const QString& key, const QString& value)
{
    const QString target = targetName(key);
    QByteArray blob = value.toUtf8();
    if (blob.size() > kMaxBlobBytes) {
        wipe(blob.data(), static_cast<std::size_t>(blob.size()));
        lastError_ = ERROR_INVALID_PARAMETER;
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
    lastError_ = outcomeOf(CredWriteW(&credential, 0));
    wipe(blob.data(), static_cast<std::size_t>(blob.size()));
    if (lastError_ != ERROR_SUCCESS) {
        qWarning() << "Storing the credential" << key << "failed:" << errorText(lastError_);
        return false;
    }
    return true;
}

bool WindowsCredentialStore::remove(const QString& key)
{
    lastError_ = outcomeOf(CredDeleteW(wide(targetName(key)), CRED_TYPE_GENERIC, 0));
    if (lastError_ == ERROR_NOT_FOUND) {
        qDebug() << "No credential to remove for" << key;
        return true;
    }
    if (lastError_ != ERROR_SUCCESS) {
        qWarning() << "Removing the credential" << key << "failed:" << errorText(lastError_);
        return false;
    }
    return true;
}
