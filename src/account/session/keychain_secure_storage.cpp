/*
 * Runs each read, write or removal as a QtKeychain job and turns its finished signal into a
 * future. One helper starts the jobs and one maps their errors, so callers see found, done, absent
 * or failure instead of library codes.
 */
#include "account/session/secure_storage.h"

#include <QPromise>

#include <memory>
#include <qt6keychain/keychain.h>

namespace tuvo {

namespace {

// The reading flag has to match the job's type: the cast below is valid for a ReadPasswordJob
// alone.
SecureStorageReply keychainReply(const QKeychain::Job &job, bool reading) {
  switch (job.error()) {
  case QKeychain::NoError:
    return reading ? SecureStorageReply::found(static_cast<const QKeychain::ReadPasswordJob &>(job).textData())
                   : SecureStorageReply::done();
  case QKeychain::EntryNotFound:
    return SecureStorageReply::absent();
  default:
    return SecureStorageReply::failure(job.errorString());
  }
}

template <typename JobT>
QFuture<SecureStorageReply> runKeychainJob(JobT *job, bool reading) {
  // QPromise can't be copied, so the slot shares it and keeps it alive after this function
  // returns.
  auto promise = std::make_shared<QPromise<SecureStorageReply>>();
  promise->start();
  QFuture<SecureStorageReply> future = promise->future();
  // The job deletes itself once it has finished, so nobody else may keep or delete it.
  job->setAutoDelete(true);
  // A removal of an absent entry counts as done, as the caller wanted it gone.
  QObject::connect(job, &QKeychain::Job::finished, job, [promise, reading](QKeychain::Job *done) {
    SecureStorageReply reply = keychainReply(*done, reading);
    if (!reading && reply.kind == SecureStorageReply::Kind::notFound) reply = SecureStorageReply::done();
    promise->addResult(std::move(reply));
    promise->finish();
  });
  // Started only after the connection is made, so the finished signal can't be missed.
  job->start();
  return future;
}

}  // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : m_service(std::move(service)) {}

// Entries are filed under this name; with another one, those already stored would not be found.
QString KeychainSecureStorage::defaultService() { return QStringLiteral("tuvo-notes"); }

QFuture<SecureStorageReply> KeychainSecureStorage::read(const QString &name) {
  auto *job = new QKeychain::ReadPasswordJob(m_service);
  job->setKey(name);
  return runKeychainJob(job, true);
}

QFuture<SecureStorageReply> KeychainSecureStorage::write(const QString &name, const QString &value) {
  auto *job = new QKeychain::WritePasswordJob(m_service);
  job->setKey(name);
  job->setTextData(value);
  return runKeychainJob(job, false);
}

QFuture<SecureStorageReply> KeychainSecureStorage::remove(const QString &name) {
  auto *job = new QKeychain::DeletePasswordJob(m_service);
  job->setKey(name);
  return runKeychainJob(job, false);
}

}  // namespace tuvo
