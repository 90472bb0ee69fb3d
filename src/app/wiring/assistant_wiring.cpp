/*
 * Builds one assistant controller before the root exists, then connects the home's pieces to it as
 * they are made. beforeRoot gathers the account, the secrets and the device's model into the
 * controller's options, and the later phases work from that controller. The sources, the panel and
 * its toggle also need the workspace, so they are set up only once the home build carries one.
 * dispose cuts the links to the voice services and the sources while the controller still exists.
 */
#include "app/wiring/assistant_wiring.h"

#include <QPointer>

#include "account/session/controller/session_controller.h"
#include "account/session/keyring_warning.h"
#include "account/session/secure_store.h"
#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "ai/routes/on_device_model_service.h"
#include "ai/views/assistant_layout.h"
#include "ai/views/assistant_panel.h"
#include "app/app_account.h"
#include "app/app_voice_services.h"
#include "app/views/app_entry.h"
#include "core/time/clock.h"
#include "core/time/scheduler.h"
#include "model/records/folder_store.h"
#include "model/records/note_day_store.h"
#include "model/records/tag_store.h"
#include "settings/app_settings.h"
#include "ui/home/home_assistant_sources.h"
#include "voice/models/model_download_manager.h"

namespace tuvo {

AssistantWiring::AssistantWiring(AppContext &context) : m_context(context) {}

// Members are destroyed in reverse order, so the sources go before the controller that points to
// them; dispose has to detach them first.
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
    // Both tests count: a token in the locked state still reads as signed in, while a token still
    // present in signedOut does not.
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
    // The hook holds a raw controller pointer, so dispose has to replace it with an empty one
    // before the controller goes.
    c.voiceServices->setTranscriptTranslator(
        [controller = m_controller.get()](const QString &noteId, const QString &hash, const QString &code) {
          (void)controller->translateNewTranscript(noteId, hash, code);
        });
  }
}

void AssistantWiring::addPorts(HomeBuild &home) { home.ports.assistant = m_controller.get(); }

void AssistantWiring::addEditorOptions(HomeBuild &home) {
  // The page mascot stays in while the assistant answers.
  if (AssistantController *controller = m_controller.get())
    home.editors.context.assistantBusy = [guard = QPointer<AssistantController>(controller)] {
      // The guard turns null once the controller is destroyed, and the page then reads as not
      // busy.
      const AssistantController *live = guard.data();
      return live != nullptr && live->busy();
    };
}

void AssistantWiring::addListServices(HomeBuild &home) {
  if (m_controller) home.list.assistantShortcut = shortcutLabelOf(m_context.shortcuts, ShortcutAction::toggleTuvoAi);
}

void AssistantWiring::addViewServices(HomeBuild &home) {
  AssistantController *controller = m_controller.get();
  HomeWorkspace *workspace = home.workspace;
  if (!controller || !workspace) return;
  AppContext &c = m_context;
  home.keys.toggleTuvoAi = [workspace] { workspace->toggleAssistant(); };
  const std::function<QString()> hint = shortcutLabelOf(c.shortcuts, ShortcutAction::toggleTuvoAi);
  home.view.makeAssistantToggle = [controller, workspace, hint](QWidget *parent) -> QWidget * {
    // The list header offers the assistant instead while the list is open with no note.
    auto shown = [workspace] {
      // With the assistant enabled, no drawings shown, the list open and an empty note id, this
      // gives false. Opening a note makes the id non-empty and gives true.
      return !(workspace->assistantEnabled() && !workspace->drawingsShown() && workspace->notesListOpen() &&
               workspace->activeNoteId().isEmpty());
    };
    auto *toggle = new AssistantToggleButton(*controller, workspace->assistantPanel(),
                                             [workspace] { workspace->toggleAssistant(); }, hint, 17, parent, shown);
    // What shown answers depends on the workspace, so the button is rebuilt at each change. With
    // the toggle as receiver, the connection ends when the button does.
    QObject::connect(workspace, &HomeWorkspace::changed, toggle, &AssistantToggleButton::rebuild);
    return toggle;
  };
  // c is itself a reference to the unit's context, so capturing it by reference reaches the
  // context and stays valid after this method returns. The same holds for panel, which belongs to
  // the workspace.
  home.view.wrapMainColumn = [controller, workspace, &c](QWidget *column, QWidget *parent) -> QWidget * {
    AssistantPanelController &panel = workspace->assistantPanel();
    auto makePanel = [controller, workspace, &panel, &c](QWidget *host) {
      AssistantPanelInputs in;
      in.controller = controller;
      in.panel = &panel;
      in.chats = &c.chats;
      in.noteTitle = [workspace](const QString &id) { return workspace->noteTitle(id); };
      in.openNote = [workspace](const QString &id) { workspace->openNoteById(id); };
      in.openAssistantSettings = [controller, &c] {
        // The first status names the settings key to open at; an empty list has no first entry, so
        // the key falls back to the toggle's.
        const QList<ProviderStatus> statuses = controller->statuses();
        const QString key = statuses.isEmpty() ? QStringLiteral("tuvo-ai-toggle")
                                               : QStringLiteral("tuvo-account-") + tuvoAccountKindName(statuses.first().kind);
        c.entry.openSettings(QStringLiteral("voice"), key);
      };
      in.openAccountSettings = [&c] { c.entry.openSettings(QStringLiteral("account"), std::nullopt); };
      in.close = [&panel] { panel.close(); };
      in.clock = [&c] { return c.scheduler.clock().now(); };
      in.zone = c.settings.zone();
      return new AssistantPanel(std::move(in), host);
    };
    return new AssistantLayout(*controller, panel, std::move(makePanel), column, parent);
  };
}

void AssistantWiring::workspaceMade(HomeBuild &home) {
  if (!m_controller || !home.workspace) return;
  NoteDayStore &days = m_context.noteDays;
  HomeAssistantSources::Inputs inputs = homeAssistantInputs(
      *home.workspace, m_context.notes, [&days](const QString &noteId) { return days.dayFor(noteId); });
  // Tags and folders are read from the stores at each call, so later changes to them show without
  // making new sources.
  inputs.tagsOf = [&tags = m_context.tags](const QString &noteId) { return tags.tagsOf(noteId); };
  inputs.foldersOf = [&folders = m_context.folders](const QString &noteId) {
    return noteFolderNames(folders.tree(), noteId);
  };
  m_sources = std::make_unique<HomeAssistantSources>(std::move(inputs));
  m_controller->attachSources(m_sources.get());
}

void AssistantWiring::dispose() {
  if (!m_controller || m_disposed) return;
  // Set before the teardown, so that the destructor's call does nothing when dispose has already
  // run.
  m_disposed = true;
  if (m_context.voiceServices) m_context.voiceServices->setTranscriptTranslator({});
  // Detaches only this unit's own sources; others attached since then stay in place.
  if (m_sources && m_controller->sources() == m_sources.get()) m_controller->attachSources(nullptr);
  m_controller->dispose();
}

}  // namespace tuvo
