/*
 * Reads, writes and removes one secret per namespace through one-shot qtkeychain jobs. Each call
 * builds a fresh job, runs it to its end and then maps the job's error. A missing entry is a
 * normal outcome for reading and removing; other errors become a CredentialStoreUnavailable.
 */
#include "data/services/auth/keychain_credential_store.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// The one entry of each namespace.
const QString kKey = QStringLiteral("credentials");

template<typename Job>
std::unique_ptr<Job> makeJob(const QString &service)
{
    auto job = std::make_unique<Job>(service);
    // The unique_ptr owns the job, and callers read its error and data after it has finished. With
    // auto-delete on, the job would delete itself under them.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(kKey);
    return job;
}

// Starts the job and waits for it to finish.
QCoro::Task<> run(QKeychain::Job *job)
{
    // A job may finish within start() when it fails at once.
    bool finished = false;
    // Connected before start(), since a signal emitted inside start() would be missed by the
    // co_await below, which would then wait for ever.
    const QMetaObject::Connection early =
        QObject::connect(job, &QKeychain::Job::finished, job, [&finished] { finished = true; });
    job->start();
    if (!finished) {
        co_await qCoro(job, &QKeychain::Job::finished);
    }
    // The lambda refers to a local of this coroutine, so it must not stay connected.
    QObject::disconnect(early);
}

CredentialStoreUnavailable failure(const char *action, const QString &storeNamespace, const QKeychain::Job &job)
{
    return CredentialStoreUnavailable(QStringLiteral("The system keyring could not %1 the credentials of %2: %3")
                                          .arg(QLatin1StringView(action), storeNamespace, job.errorString()));
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString storeNamespace)
    : _namespace(std::move(storeNamespace))
{
}

QCoro::Task<std::optional<QByteArray>> KeychainCredentialStore::read()
{
    // A local copy, so nothing after the co_await reads a member of the store.
    const QString storeNamespace = _namespace;
    const auto job = makeJob<QKeychain::ReadPasswordJob>(storeNamespace);
    co_await run(job.get());
    if (job->error() == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError) {
        throw failure("read", storeNamespace, *job);
    }
    co_return job->binaryData();
}

QCoro::Task<> KeychainCredentialStore::write(QByteArray secret)
{
    const QString storeNamespace = _namespace;
    const auto job = makeJob<QKeychain::WritePasswordJob>(storeNamespace);
    job->setBinaryData(secret);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError) {
        throw failure("write", storeNamespace, *job);
    }
}

QCoro::Task<> KeychainCredentialStore::remove()
{
    const QString storeNamespace = _namespace;
    const auto job = makeJob<QKeychain::DeletePasswordJob>(storeNamespace);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        throw failure("remove", storeNamespace, *job);
    }
}
