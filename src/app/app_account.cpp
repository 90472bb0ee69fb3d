#include "app/app_account.h"

#include "app/onboarding.h"
#include "sync/engine/sync_engine.h"

#include "account/session/auth_client.h"
#include "account/session/controller/session_controller.h"
#include "account/session/key_vault.h"
#include "account/session/keyring_warning.h"
#include "account/session/secure_storage.h"
#include "account/session/secure_store.h"
#include "sync/client/cloud_service_client.h"
#include "sync/client/cloud_speech_client.h"
#include "sync/client/sync_api_client.h"
#include "store/json_file_store.h"
#include "sync/store/sync_state.h"

#include <QNetworkAccessManager>

namespace tuvo {

namespace {

// Set while a signed-in session has no account on this device yet (the profile name or the
// choice about another account's notes is still to come).
constexpr auto kSignInPending = QStringView(u"account.signInPending.v1");

QCoro::Task<std::optional<QString>> accountTokenOf(QString token) {
  if (token.isEmpty()) co_return std::nullopt;
  co_return token;
}

}  // namespace

AppAccount::AppAccount(const AppAccountOptions &options) : m_network(std::make_unique<QNetworkAccessManager>()) {
  SecureStorage *keyring = options.keyring;
  if (!keyring) {
    m_ownKeyring = std::make_unique<KeychainSecureStorage>();
    keyring = m_ownKeyring.get();
  }
  m_secure = std::make_unique<SecureStore>(*keyring, KeyringWarning::instance());
  m_vault = std::make_unique<KeyVault>(*m_secure);
  m_auth = std::make_unique<AuthClient>(options.serviceAddress, m_network.get());
  session::SessionControllerOptions o;
  o.auth = m_auth.get();
  o.vault = m_vault.get();
  o.notes = options.notes;
  o.syncState = options.syncState;
  o.settings = options.settings;
  o.tasks = options.tasks;
  o.tags = options.tags;
  o.folders = options.folders;
  o.noteDays = options.noteDays;
  o.dayTabs = options.dayTabs;
  o.chats = options.chats;
  o.attachments = options.attachments;
  o.tuneEngine = [](sync::SyncEngineOptions &engine) {
    engine.introductory = [](const Note &note) {
      return note->body == kWelcomeNoteText && note->formats.isEmpty() && note->attachments.isEmpty() && !note->drawing;
    };
  };
  SyncState *state = options.syncState;
  QNetworkAccessManager *http = m_network.get();
  const QUrl base = options.serviceAddress;
  o.syncClientFor = [base, state, http](const QString &token) {
    sync::SyncApiClientConfig config;
    config.baseAddress = base;
    // A plain lambda handing over to a coroutine: GCC 12 loses the arguments of coroutine
    // lambdas called through std::function.
    config.tokenSource = [token] { return accountTokenOf(token); };
    config.deviceId = [state] { return state->ensureDeviceId(); };
    config.keyGenerationSource = [state] { return state->keyGeneration(); };
    config.httpClient = http;
    return std::make_unique<sync::SyncApiClient>(config);
  };
  m_controller = std::make_unique<session::SessionController>(std::move(o));
  m_controller->setSpeechClientFactory([base, http](const QString &token) {
    sync::CloudServiceClientConfig config;
    config.baseAddress = base;
    config.tokenSource = [token] { return accountTokenOf(token); };
    config.httpClient = http;
    try {
      return std::make_unique<sync::CloudServiceClient>(config);
    } catch (const std::invalid_argument &) {
      return std::unique_ptr<sync::CloudServiceClient>();  // no speech requests to that address
    }
  });
  // Every change of the session refreshes the view of its client, so a new client is never
  // taken for the old one that stood at the same address.
  QObject::connect(m_controller.get(), &Observable::changed, m_controller.get(), [this] { (void)speechClient(); });
  m_settings = options.settings;
  m_syncState = options.syncState;
  if (m_settings) {
    QObject::connect(m_controller.get(), &Observable::changed, m_controller.get(), [this] {
      using session::AccountState;
      const AccountState now = m_controller->state();
      const bool pending = now == AccountState::needsProfile || now == AccountState::needsAccountDecision;
      const bool marked = m_settings->getBool(kSignInPending).value_or(false);
      if (pending && !marked) m_settings->put(kSignInPending.toString(), json::Value(true));
      if (!pending && marked && now != AccountState::restoring) m_settings->put(kSignInPending.toString(), json::Value());
    });
  }
}

AppAccount::~AppAccount() = default;

bool AppAccount::hasSessionToRestore() const {
  if (m_syncState && m_syncState->accountId()) return true;
  return m_settings && m_settings->getBool(kSignInPending).value_or(false);
}

std::shared_ptr<SpeechServiceClient> AppAccount::speechClient() const {
  sync::CloudServiceClient *client = m_controller->speechClient();
  if (!client) {
    m_speech.reset();
    m_speechOf = nullptr;
    return nullptr;
  }
  if (client != m_speechOf || !m_speech) {
    // The controller owns the client and keeps a retired one past the longest request, so a
    // request started through this view finishes on a live client.
    m_speech = std::make_shared<sync::CloudSpeechClient>(
        std::shared_ptr<sync::CloudServiceClient>(client, [](sync::CloudServiceClient *) {}));
    m_speechOf = client;
  }
  return m_speech;
}

}  // namespace tuvo
