// The controller's outside accounts: the command lines and the OpenRouter key as routes, the
// one look at every route's models of a run, and what the settings change about them.
#include "ai/assistant/assistant_controller.h"

#include "ai/chats/chat_store.h"
#include "ai/routes/claude_code_agent.h"
#include "ai/routes/codex_agent.h"
#include "ai/routes/on_device_model_service.h"
#include "core/log.h"

#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <typeinfo>

using namespace Qt::StringLiterals;

namespace tuvo {

// Fills only the slots the options left empty. Where a provider was supplied, m_codex, m_claude or
// m_openRouter is not set here, so the methods below allow for null in each of them.
void AssistantController::buildAccountRoutes() {
  if (m_options.device) connect(m_options.device, &Observable::changed, this, &AssistantController::notifyIfAlive);
  auto &device = m_providers[int(TuvoModelKind::device)];
  if (!device) {
    // The service belongs to the application root; the slot only borrows it.
    device = m_options.device ? std::shared_ptr<AnswerProvider>(m_options.device, [](AnswerProvider *) {})
                              : std::make_shared<UnbuiltProvider>(std::nullopt);
  }
  if (!m_providers[int(TuvoModelKind::codex)]) {
    m_codex = std::make_shared<CodexAgent>(m_options.agents);
    m_providers[int(TuvoModelKind::codex)] = m_codex;
  }
  if (!m_providers[int(TuvoModelKind::claudeCode)]) {
    m_claude = std::make_shared<ClaudeCodeAgent>(m_options.agents);
    m_providers[int(TuvoModelKind::claudeCode)] = m_claude;
  }
  if (!m_providers[int(TuvoModelKind::openRouter)]) {
    OpenRouterClientConfig config;
    config.base = m_options.openRouterBase;
    config.referer = m_options.serviceWebAddress;
    config.secrets = m_options.secrets;
    config.httpClient = m_http.get();
    config.answerLimit = m_options.openRouterAnswerLimit;
    config.checkLimit = m_options.openRouterCheckLimit;
    m_openRouter = std::make_shared<OpenRouterClient>(std::move(config));
    m_providers[int(TuvoModelKind::openRouter)] = m_openRouter;
  }
}

// The result is borrowed and may be null, as it is for openRouter, which has no local runner. Code
// that suspends has to hold a shared pointer instead, as recheckAgent() does.
LocalAgentRunner *AssistantController::agent(TuvoAccountKind kind) const {
  switch (kind) {
    case TuvoAccountKind::codex:
      return m_codex.get();
    case TuvoAccountKind::claudeCode:
      return m_claude.get();
    case TuvoAccountKind::openRouter:
      return nullptr;
  }
  return nullptr;
}

void AssistantController::startModelsLook(bool fromReader) const {
  if (m_modelsLook) return;
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  // Stored before the look runs, so a call that comes back here meanwhile returns at the check
  // above instead of starting a second look.
  m_modelsLook = done->future();
  auto *self = const_cast<AssistantController *>(this);
  // The inner lambda captures nothing and takes its values as parameters. Parameters are copied
  // into the coroutine's frame, while captures would be gone with the lambda object by the time it
  // resumes.
  const auto look = [self, done] {
    [](AssistantController *controller, std::shared_ptr<QPromise<void>> promise) -> QCoro::Task<void> {
      co_await controller->refreshModels();
      promise->finish();
    }(self, done);
  };
  // A reader of the statuses is not told of the look's changes while it still reads them.
  if (fromReader) {
    // With the controller as context, Qt drops the queued call if the controller is destroyed
    // first.
    QMetaObject::invokeMethod(self, look, Qt::QueuedConnection);
  } else {
    look();
  }
}

// Joins a look already started, even one still queued by a reader, so all callers share one run.
// startModelsLook() sets the future before it returns, which makes the dereference below valid.
QCoro::Task<void> AssistantController::refreshModelsOnce() {
  startModelsLook(false);
  const QFuture<void> look = *m_modelsLook;
  if (!look.isFinished()) co_await look;
}

QCoro::Task<void> AssistantController::refreshModels() {
  // Copied into the frame before the first suspension: after it the controller may be gone, and
  // the flag can then be read only through this copy.
  const std::shared_ptr<bool> alive = m_alive;
  if (m_options.device) m_options.device->refresh();
  if (const std::shared_ptr<OpenRouterClient> client = m_openRouter) {
    // A key that fails to load is logged and passed over, so the agents are still checked and the
    // promise in startModelsLook() still gets finished.
    try {
      co_await client->loadKey();
    } catch (const std::exception &error) {
      logFailure(u"Tuvo AI could not look at its models: "_s, QString::fromUtf8(typeid(error).name()));
    }
  }
  if (!*alive) co_return;
  (void)recheckAgent(TuvoAccountKind::codex);
  (void)recheckAgent(TuvoAccountKind::claudeCode);
  // The two agent checks were started but not awaited, so their entries may still be missing here.
  // recheckAgent() notifies again as each one arrives.
  notifyIfAlive();
}

QCoro::Task<void> AssistantController::recheckAgent(TuvoAccountKind kind) {
  // Held for the look: the agent outlives a controller that goes meanwhile.
  const std::shared_ptr<LocalAgentRunner> runner =
      kind == TuvoAccountKind::codex        ? std::shared_ptr<LocalAgentRunner>(m_codex)
      : kind == TuvoAccountKind::claudeCode ? std::shared_ptr<LocalAgentRunner>(m_claude)
                                            : nullptr;
  if (!runner) co_return;
  const std::shared_ptr<bool> alive = m_alive;
  const AgentEntry entry = co_await probeAgent(*runner);
  if (!*alive) co_return;
  m_agents[kind] = entry;
  notifyIfAlive();
}

QCoro::Task<KeyCheck> AssistantController::saveOpenRouterKey(QString candidate) {
  const std::shared_ptr<OpenRouterClient> client = m_openRouter;
  if (!client) co_return KeyCheck::refused;
  const std::shared_ptr<bool> alive = m_alive;
  const KeyCheck check = co_await client->checkAndSaveKey(std::move(candidate));
  // Only the notification depends on the controller still being there; the caller gets the result
  // of the check either way.
  if (*alive) notifyIfAlive();
  co_return check;
}

QCoro::Task<void> AssistantController::removeOpenRouterKey() {
  const std::shared_ptr<OpenRouterClient> client = m_openRouter;
  if (!client) co_return;
  const std::shared_ptr<bool> alive = m_alive;
  co_await client->removeKey();
  if (*alive) notifyIfAlive();
}

// Notifies even when the setting already had this value, unlike setEnabled(), which then returns
// without a word.
void AssistantController::setToolEnabled(TuvoAccountKind kind, bool on) {
  AssistantSettings &settings = m_chats.settings();
  if (settings.accountEnabled(kind) != on) settings.setAccountEnabled(kind, on);
  notifyIfAlive();
}

void AssistantController::setEnabled(bool on) {
  AssistantSettings &settings = m_chats.settings();
  if (settings.isEnabled() == on) return;
  settings.setEnabled(on);
  notifyIfAlive();
}

}  // namespace tuvo
