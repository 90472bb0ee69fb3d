#include "app/wiring/assistant_wiring.h"

#include "account/session/controller/session_controller.h"
#include "account/session/keyring_warning.h"
#include "account/session/secure_store.h"
#include "ai/assistant/assistant_controller.h"
#include "ai/routes/on_device_model_service.h"
#include "app/app_account.h"
#include "app/app_voice_services.h"
#include "app/views/app_entry.h"
#include "model/records/note_day_store.h"
#include "voice/models/model_download_manager.h"
#include "ui/home/home_assistant_sources.h"

namespace tuvo {

AssistantWiring::AssistantWiring(AppContext &context) : m_context(context) {}

AssistantWiring::~AssistantWiring() { dispose(); }

void AssistantWiring::beforeRoot() {
  AppContext &c = m_context;
  AssistantControllerOptions options;
  options.serviceHost = c.serviceHost;
  options.clock = &c.scheduler.clock();
  // The account session when the entry point made one; without it nobody is signed in here.
  if (AppAccount *account = c.entry.account()) {
    session::SessionController *session = &account->controller();
    options.account.changes = session;
    options.account.signedIn = [session] {
      return session->token().has_value() && session->state() != session::AccountState::signedOut;
    };
    options.account.sessionToken = [session] { return session->token(); };
  }
  const ServiceEndpoints endpoints = c.options.endpoints.value_or(ServiceEndpoints::current());
  m_secrets = std::make_unique<SecureStore>(c.keyring, KeyringWarning::instance());
  options.secrets = m_secrets.get();
  options.openRouterBase = endpoints.openRouterApi;
  options.serviceWebAddress = endpoints.serviceHost.toString();
  if (c.voiceServices) {
    m_device =
        std::make_unique<OnDeviceModelService>(c.voiceServices->onDeviceSummariser(), &c.voiceServices->sharedModels());
    options.device = m_device.get();
  }
  m_controller = std::make_unique<AssistantController>(c.chats, c.notes, std::move(options));
  if (c.voiceServices) {
    c.voiceServices->setTranscriptTranslator(
        [controller = m_controller.get()](const QString &noteId, const QString &hash, const QString &code) {
          (void)controller->translateNewTranscript(noteId, hash, code);
        });
  }
}

void AssistantWiring::workspaceMade(HomeBuild &home) {
  if (!m_controller || !home.workspace) return;
  NoteDayStore &days = m_context.noteDays;
  m_sources = std::make_unique<HomeAssistantSources>(homeAssistantInputs(
      *home.workspace, m_context.notes, [&days](const QString &noteId) { return days.dayFor(noteId); }));
  m_controller->attachSources(m_sources.get());
}

void AssistantWiring::dispose() {
  if (!m_controller || m_disposed) return;
  m_disposed = true;
  if (m_context.voiceServices) m_context.voiceServices->setTranscriptTranslator({});
  if (m_sources && m_controller->sources() == m_sources.get()) m_controller->attachSources(nullptr);
  m_controller->dispose();
}

}  // namespace tuvo
