/*
 * Builds the connector's settings and loads them once the keyring check has answered. beforeRoot
 * makes the settings last, because they point to the tools and secrets, and then starts the check
 * without blocking on it. The load may therefore come after beforeRoot has returned, and a shared
 * flag tells it whether the unit still exists.
 */
#include "app/wiring/connector_wiring.h"

#include "account/session/keyring_warning.h"
#include "account/session/secure_store.h"
#include "ai/connector/connector_settings.h"
#include "ai/connector/connector_tools.h"
#include "app/app_root.h"
#include "calc/notes/calc_environment.h"
#include "platform/platform_channels.h"
#include "store/json_file_store.h"

#include <QCoroFuture>

namespace tuvo {

namespace {

// Asked once a run; no answer counts as a keyring.
QFuture<bool> keyringCheck(PlatformChannels &channels) {
  // Later calls get the same future, even while the first check is still running.
  static std::optional<QFuture<bool>> once;
  if (!once)
    once = channels.hasKeyring()
               .then([](std::optional<bool> answer) {
                 // Only an explicit false warns; an empty answer becomes true, as does a failed
                 // check below.
                 const bool available = answer.value_or(true);
                 if (!available) KeyringWarning::instance().warnKeyringMissing();
                 return available;
               })
               .onFailed([] { return true; });
  return *once;
}

// The flag is held by value, so it outlives the unit while this waits. The answer is not used: the
// settings load with or without a keyring.
QCoro::Task<void> loadAfterKeyringCheck(PlatformChannels &channels, ConnectorSettings *settings,
                                        std::shared_ptr<bool> alive) {
  QFuture<bool> checking = keyringCheck(channels);
  co_await checking;
  if (*alive) (void)settings->load();
}

}  // namespace

ConnectorWiring::ConnectorWiring(AppContext &context) : m_context(context) {}

// Lowering the flag first keeps a check that is still waiting from touching destroyed settings.
ConnectorWiring::~ConnectorWiring() {
  *m_alive = false;
  dispose();
}

void ConnectorWiring::beforeRoot() {
  AppContext &c = m_context;
  m_secrets = std::make_unique<SecureStore>(c.keyring, KeyringWarning::instance());
  // The root's calculator, asked at each use: it is remade when the rates or settings change.
  // Until sharing runs, every note in a space counts as shared with the person.
  m_actions = std::make_unique<ConnectorActions>(ConnectorActions::Stores{
      c.notes, c.tags, c.folders,
      [&c]() -> std::shared_ptr<Calculator> {
        // The root is null until it is made, so a call before then gets no calculator.
        CalcEnvironment *calc = c.root ? c.root->calcEnvironment() : nullptr;
        return calc ? calc->calculator() : nullptr;
      },
      {}});
  m_tools = std::make_unique<ConnectorTools>(*m_actions);
  ConnectorSettingsOptions options;
  options.file = &c.settingsFile;
  options.secrets = m_secrets.get();
  options.tools = m_tools.get();
  options.scheduler = &c.scheduler;
  m_settings = std::make_unique<ConnectorSettings>(std::move(options));
  (void)loadAfterKeyringCheck(c.channels, m_settings.get(), m_alive);
}

void ConnectorWiring::dispose() {
  if (m_settings) m_settings->dispose();
}

}  // namespace tuvo
