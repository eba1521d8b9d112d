/*
 * Turns the keychain library's asynchronous jobs into calls that return a result. Each operation
 * first consults available(), then builds a job on the stack, has runJob wait for it and judges
 * its error code. The availability probe runs once and its answer is remembered, so without a
 * usable store later calls fail at once and start no job.
 */
#include "services/keychaincredentialstore.h"

#include <QEventLoop>
#include <QtDebug>
#include <qt6keychain/keychain.h>

namespace {

const QString kServiceName = QStringLiteral("Tarnwick");

// Runs a job to its end. The job is kept (no auto-delete) so its error can be read afterwards.
QKeychain::Error runJob(QKeychain::Job& job)
{
    // Callers build the job on the stack, so it must not delete itself either.
    job.setAutoDelete(false);
    job.setInsecureFallback(false); // never a plain-text file
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    // A job may finish inside start(), when quit() has no running loop to stop; entering exec()
    // after that would wait forever. User input is held back during the wait, so no click can
    // start a second operation meanwhile.
    if (!finished) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return job.error();
}

bool meansNoStore(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented;
}

} // namespace

bool KeychainCredentialStore::available()
{
    if (!available_) {
        // Reading a key that may be absent is the one harmless question the store answers.
        QKeychain::ReadPasswordJob job(kServiceName);
        job.setKey(QStringLiteral("availability-check"));
        const QKeychain::Error error = runJob(job);
        // An answer about the entry itself counts as a working store: EntryNotFound gives true,
        // while NoBackendAvailable and OtherError give false.
        available_ = !meansNoStore(error) && error != QKeychain::OtherError;
        if (!*available_) {
            qWarning() << "No system credential store:" << job.errorString();
        }
    }
    return *available_;
}

QString KeychainCredentialStore::read(const QString& key)
{
    if (!available()) {
        return {};
    }
    QKeychain::ReadPasswordJob job(kServiceName);
    job.setKey(key);
    const QKeychain::Error error = runJob(job);
    if (error == QKeychain::NoError) {
        return job.textData();
    }
    // A missing entry only means that nothing was saved, so it is not logged.
    if (error != QKeychain::EntryNotFound) {
        qWarning() << "Reading the credential" << key << "failed:" << job.errorString();
    }
    return {};
}

bool KeychainCredentialStore::write(const QString& key, const QString& value)
{
    if (!available()) {
        return false;
    }
    QKeychain::WritePasswordJob job(kServiceName);
    job.setKey(key);
    job.setTextData(value);
    if (runJob(job) != QKeychain::NoError) {
        qWarning() << "Storing the credential" << key << "failed:" << job.errorString();
        return false;
    }
    return true;
}

bool KeychainCredentialStore::remove(const QString& key)
{
    if (!available()) {
        return false;
    }
    QKeychain::DeletePasswordJob job(kServiceName);
    job.setKey(key);
    const QKeychain::Error error = runJob(job);
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) {
        qWarning() << "Removing the credential" << key << "failed:" << job.errorString();
        return false;
    }
    return true;
}
