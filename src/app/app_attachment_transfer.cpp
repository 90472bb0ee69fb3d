/*
 * Connects the attachment transfer to a session token read from the key vault, and offers its
 * downloads as futures. Each call of token(), from refresh() or from the API client's token
 * source, also updates the signed-in flag and reports a change of it. signedInTransfer starts one
 * lookup and hands out the transfer only while that flag is set. The client's callbacks hold a
 * plain pointer to the session, so the session must outlive the transfer.
 */
#include "app/app_attachment_transfer.h"

#include "account/session/key_vault.h"
#include "account/session/keyring_warning.h"
#include "account/session/secure_store.h"
#include "core/log.h"
#include "sync/client/sync_api_client.h"
#include "sync/engine/attachment_transfer.h"
#include "sync/store/sync_state.h"

#include <utility>
#include <QNetworkAccessManager>
#include <QPromise>

#include <qcoro/qcorofuture.h>

namespace tuvo {

namespace {

// The hash and the promise are taken by value, so they live in the coroutine after the caller has
// returned. The transfer is a plain pointer and must stay alive until the download ends.
QCoro::Task<void> appTransferFetch(sync::AttachmentTransfer *transfer, QString hash,
                                   std::shared_ptr<QPromise<std::optional<QByteArray>>> promise) {
  std::optional<QByteArray> bytes;
  try {
    bytes = co_await transfer->cachedBytes(std::move(hash));
  } catch (const std::exception &e) {
    // The failure goes no further than the log: bytes stays unset, and the caller's future
    // finishes with an empty result.
    logFailure(QStringLiteral("could not download an attachment: "), e);
  }
  promise->addResult(std::move(bytes));
  promise->finish();
}

}  // namespace

StoredTransferSession::StoredTransferSession(KeyVault &vault, SyncState &syncState)
    : m_vault(vault), m_syncState(syncState) {}

QCoro::Task<void> StoredTransferSession::refresh() {
  (void)co_await token();
}

QCoro::Task<std::optional<QString>> StoredTransferSession::token() {
  QFuture<std::optional<QString>> reading = m_vault.readSessionToken();
  std::optional<QString> found = co_await reading;
  // A stored but empty token counts as none, so it does not make signedIn() true.
  if (found && found->isEmpty()) found.reset();
  const bool was = m_signedIn;
  m_signedIn = found.has_value();
  // The flag is already updated when the callback runs, so a listener that asks signedIn() gets
  // the new answer. A read that leaves the flag as it was reports nothing.
  if (was != m_signedIn && m_onSignedInChanged) m_onSignedInChanged();
  co_return found;
}

void StoredTransferSession::forget() {
  // Clears the flag and tests its old value in one step, so calling this while signed out reports
  // nothing.
  if (!std::exchange(m_signedIn, false)) return;
  if (m_onSignedInChanged) m_onSignedInChanged();
}

bool StoredTransferSession::hadAccount() const {
  return m_syncState.accountId().has_value();
}

QString StoredTransferSession::deviceId() {
  return m_syncState.ensureDeviceId();
}

qint64 StoredTransferSession::keyGeneration() const {
  return m_syncState.keyGeneration();
}

AppAttachmentTransfer::AppAttachmentTransfer(AppAttachmentTransferOptions options) : m_options(std::move(options)) {
  QNetworkAccessManager *http = m_options.http;
  if (!http) {
    m_ownHttp = std::make_unique<QNetworkAccessManager>();
    http = m_ownHttp.get();
  }
  TransferSession *session = m_options.session;
  sync::SyncApiClientConfig config;
  config.baseAddress = m_options.serviceAddress;
  // A plain lambda handing over to the session's coroutine: GCC 12 loses the arguments of
  // coroutine lambdas called through std::function.
  config.tokenSource = [session] { return session->token(); };
  config.deviceId = [session] { return session->deviceId(); };
  config.keyGenerationSource = [session] { return session->keyGeneration(); };
  config.httpClient = http;
  m_api = std::make_unique<sync::SyncApiClient>(std::move(config));
  sync::AttachmentTransfer::Options transfer;
  transfer.api = m_api.get();
  transfer.store = m_options.store;
  transfer.notes = m_options.notes;
  transfer.clock = m_options.clock;
  // The storage notice belongs to the session; until it exists a refusal is only logged.
  transfer.onStorageFull = [](const Note &, const std::optional<Attachment> &refused) {
    // A call that names no attachment leaves no log line.
    if (refused) logFailure(QStringLiteral("attachment upload refused: the account's storage is full"));
  };
  // The members are destroyed in reverse order: this transfer first, then the client it points at,
  // then the network manager, if one was made here.
  m_transfer = std::make_unique<sync::AttachmentTransfer>(std::move(transfer));
}

AppAttachmentTransfer::~AppAttachmentTransfer() = default;

QFuture<std::optional<QByteArray>> AppAttachmentTransfer::cachedBytes(const QString &hash) {
  auto promise = std::make_shared<QPromise<std::optional<QByteArray>>>();
  promise->start();
  QFuture<std::optional<QByteArray>> result = promise->future();
  // A QCoro task starts at once and runs on after its task object is dropped. The result reaches
  // the caller through the shared promise alone.
  appTransferFetch(m_transfer.get(), hash, promise);
  return result;
}

sync::TransferProgress *AppAttachmentTransfer::uploadProgress(const QString &hash) {
  return &m_transfer->progressOf(hash);
}

// Each part is built on the one before it, so the members must stay declared in this order: store,
// vault, session.
AppTransferParts::AppTransferParts(SecureStorage &keyring, SyncState &syncState, AppAttachmentTransferOptions options)
    : secrets(std::make_unique<SecureStore>(keyring, KeyringWarning::instance())),
      vault(std::make_unique<KeyVault>(*secrets)),
      session(std::make_unique<StoredTransferSession>(*vault, syncState)) {
  // Replaces whatever session the caller put into the options, and has to happen before they are
  // moved away.
  options.session = session.get();
  transfer = std::make_unique<AppAttachmentTransfer>(std::move(options));
}

AppTransferParts::~AppTransferParts() = default;

RootAttachmentTransfer *AppTransferParts::signedInTransfer() {
  // A device nobody signed in on never asks the keyring for a token.
  if (!lookedUp && session->hadAccount()) {
    // Set before the lookup starts, so that further asks do not start another one.
    lookedUp = true;
    // Not awaited: if the token is still being read, the flag below is unset and this ask answers
    // null. The callback for sign-in changes tells when to ask again.
    session->refresh();
  }
  return session->signedIn() ? transfer.get() : nullptr;
}

}  // namespace tuvo
