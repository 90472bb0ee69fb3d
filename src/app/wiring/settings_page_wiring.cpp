/*
 * Gathers everything the settings page needs and opens the page over the window. The port, the
 * view and the keyboard all come through open, which calls inputs anew each time and then adds the
 * section, the row and the sharing focus asked for. inputs fills optional parts only where the
 * service behind them exists, so the page has to cope with unset members. The two bridges stand
 * between the page and the desktop shell and answer even after the shell has gone.
 */
#include "app/wiring/settings_page_wiring.h"

#include "account/screens/views/account_section.h"
#include "account/screens/views/sharing_readiness_view.h"
#include "account/hidden/hidden_notes_lock.h"
#include "account/hidden/views/hidden_pin_dialogs.h"
#include "kit/icon_set.h"
#include "kit/views/popover.h"
#include "kit/views/toast_view.h"
#include "app/app_account.h"
#include "app/app_root.h"
#include "app/app_voice_services.h"
#include "app/desktop_shell.h"
#include "app/stored_exchange_rates.h"
#include "app/update_checker.h"
#include "app/update_settings_bridge.h"
#include "app/views/app_entry.h"
#include "app/wiring/account_wiring.h"
#include "app/wiring/archive_wiring.h"
#include "sharing/sharing_controller.h"
#include "ui/sharing/views/join_dialogs.h"
#include "ui/sharing/views/sharing_dialogs.h"
#include "ui/sharing/views/sharing_page.h"
#include "model/records/tag_store.h"
#include "platform/desktop/autostart_entry.h"
#include "settings/app_settings.h"
#include "sync/client/cloud_speech_client.h"
#include "ui/home/home_workspace.h"
#include "ui/home/tag_picker_scope.h"
#include "ui/settings/settings_section.h"
#include "ui/settings/shortcuts_section.h"
#include "ui/settings/views/settings_page.h"
#include "voice/speech/transcriber_registry.h"

#include <QDesktopServices>
#include <QPointer>

namespace tuvo {

// The shell's system-wide hotkeys for the shortcuts section.
class ShellHotkeysBridge final : public ShortcutHotkeys {
public:
  // The shell is held weakly and checked in each method. Once it is gone nothing counts as taken,
  // there is no error to report and a new registration does nothing.
  explicit ShellHotkeysBridge(DesktopShell &shell) : m_shell(&shell) {}
  std::optional<QString> reregisterHotkey(ShortcutAction action, const std::optional<KeyCombo> &combo) override {
    DesktopShell *shell = m_shell.data();
    return shell ? shell->reregisterHotkey(action, combo) : std::nullopt;
  }
  [[nodiscard]] bool isHotkeyTaken(ShortcutAction action) const override {
    const DesktopShell *shell = m_shell.data();
    return shell && shell->isHotkeyTaken(action);
  }
  [[nodiscard]] std::optional<QString> hotkeyError() const override {
    const DesktopShell *shell = m_shell.data();
    return shell ? shell->hotkeyError() : std::nullopt;
  }
  [[nodiscard]] bool isWayland() const override {
    const DesktopShell *shell = m_shell.data();
    return shell && shell->isWayland();
  }

private:
  QPointer<DesktopShell> m_shell;
};

// The desktop shell as the settings page sees it.
class ShellSettingsBridge final : public SettingsShell {
public:
  explicit ShellSettingsBridge(DesktopShell &shell) : m_shell(&shell), m_hotkeys(shell) {}
  ShortcutHotkeys *hotkeys() override { return &m_hotkeys; }
  [[nodiscard]] QString systemShortcutCommand() const override {
    const AutostartEntry entry;
    // The tuvo:: prefix is needed: inside this method the plain name finds the member, which hides
    // the free function. The answer doesn't depend on the shell.
    return tuvo::systemShortcutCommand(entry.isFlatpak(), entry.launchCommand());
  }
  // There are three answers: yes, no and not known. A missing shell counts as not known.
  [[nodiscard]] std::optional<bool> hasTrayHost() const override {
    const DesktopShell *shell = m_shell.data();
    return shell ? shell->trayHostAnswer() : std::nullopt;
  }
  [[nodiscard]] bool autostartSupported() const override {
    const DesktopShell *shell = m_shell.data();
    return shell && shell->autostartSupported();
  }
  [[nodiscard]] bool autostartEnabled() const override {
    const DesktopShell *shell = m_shell.data();
    return shell && shell->autostartEnabled();
  }
  void setAutostart(bool on, std::function<void(std::optional<QString>)> done) override {
    DesktopShell *shell = m_shell.data();
    // The callback runs before this method returns, also when there is no shell, so a caller
    // waiting for it is not left hanging. It must not be an empty function.
    done(shell ? shell->setAutostart(on) : std::nullopt);
  }

private:
  QPointer<DesktopShell> m_shell;
  // The page gets a bare pointer to this member, so it is valid for as long as the whole bridge
  // is.
  ShellHotkeysBridge m_hotkeys;
};

SettingsPageWiring::SettingsPageWiring(AppContext &context)
    : m_context(context), m_updates(std::make_unique<UpdateSettingsBridge>(context.updates, context.options.openUrl)) {}

SettingsPageWiring::~SettingsPageWiring() = default;

void SettingsPageWiring::addPorts(HomeBuild &home) {
  // This is the one route that can name a row to reveal; the view names just a section, and the
  // key neither.
  home.ports.openSettings = [this](const QString &section, const std::optional<QString> &rowKey) { open(section, rowKey); };
}

void SettingsPageWiring::addViewServices(HomeBuild &home) {
  home.view.openSettings = [this](const QString &section) { open(section, std::nullopt); };
  home.keys.openSettings = [this] { open(QString(), std::nullopt); };
}

// The inputs are built at every opening, so an account, shell or workspace that came since the
// last time is taken in.
void SettingsPageWiring::open(const QString &section, const std::optional<QString> &revealKey,
                              const std::optional<SharingRequest> &sharingFocus) {
  SettingsPageInputs in = inputs();
  in.initialSection = settingsSectionNamed(section);
  in.revealKey = revealKey;
  in.sharingFocus = sharingFocus;
  showSettingsPage(&m_context.window, std::move(in));
}

SettingsPageInputs SettingsPageWiring::inputs() {
  AppContext &c = m_context;
  AppEntry &entry = c.entry;
  SettingsPageInputs in;
  in.settings = &c.settings;
  in.shortcuts = &c.shortcuts;
  HomeWorkspace *workspace = entry.home();
  // The page sees a shell only when there is a workspace too. The bridge is made once and kept by
  // this unit, because the page is given a bare pointer to it.
  if (DesktopShell *shell = entry.shell(); shell && workspace) {
    if (!m_shell) m_shell = std::make_unique<ShellSettingsBridge>(*shell);
    in.shell = m_shell.get();
  }
  in.updatePending = [&updates = c.updates] { return updates.hasUpdate(); };
  if (AppAccount *account = entry.account()) {
    in.accountSection = [account](QWidget *parent) -> QWidget * {
      return new accountui::AccountSection(account->controller(), accountui::AccountScreenEnv{}, parent);
    };
    // The Shared page once the account's sharing runs; until then what the account still needs.
    // The focus is the page's to bring forward when it opened at Sharing.
    QPointer<HomeWorkspace> shownWorkspace(workspace);
    // Capturing c by reference is fine after inputs returns: it is bound to the application's
    // context, not to a local object. The workspace is held weakly, since it can go while the page
    // is open.
    in.sharingSection = [account, &c, shownWorkspace](QWidget *parent,
                                                      const std::optional<SharingRequest> &focus) -> QWidget * {
      session::SessionController *session = &account->controller();
      // Two builders, of which SharingReadiness is given both: this one for the state before
      // sharing runs, the next for the page itself. Each makes its widget under the parent it is
      // handed, which then owns it.
      const auto sentence = [session, focus](QWidget *at) -> QWidget * {
        return new accountui::SharingReadinessView(*session, focus, at);
      };
      const auto page = [session, &c, focus, shownWorkspace](QWidget *at) -> QWidget * {
        SharingPageInputs inputs;
        inputs.ports = sessionShareDialogPorts(c, *session);
        inputs.request = focus;
        // With the workspace behind the settings: the settings close and the note opens there.
        if (shownWorkspace) {
          // The walk begins at the page's holder and goes up parent by parent, looking at direct
          // children alone. So it finds the route of the nearest enclosing barrier and not one
          // buried deeper in another branch.
          QPointer<QWidget> from(at);
          inputs.openNote = [from, shownWorkspace](QString noteId) {
            // The settings' route belongs to the barrier the page sits in.
            for (QWidget *w = from.data(); w; w = w->parentWidget())
              if (auto *route = w->findChild<PopoverRoute *>(QString(), Qt::FindDirectChildrenOnly)) {
                // The loop ends right after this, as closing can take away the very widgets it is
                // walking over.
                route->close();
                break;
              }
            // Checked again at the click: the workspace that was there when the page was built may
            // have gone since.
            if (shownWorkspace) shownWorkspace->openNoteById(noteId);
          };
        }
        inputs.inTimeZone = [&settings = c.settings](const QDateTime &time) {
          return settings.inTimeZone(Instant::fromDateTime(time));
        };
        QPointer<QWidget> window(&c.window);
        const JoinDialogPorts dialog = sessionJoinDialogPorts(c, *session);
        inputs.openShareLink = [window, dialog](QString token) { return showLinkLandingDialog(window, token, dialog); };
        return new SharingPage(std::move(inputs), at);
      };
      // The session's sharing is passed as a function, so the current object is asked for rather
      // than the one, or none, that existed when the section was built.
      return new SharingReadiness(
          session, [session]() -> QObject * { return session->sharing(); }, sentence, page, parent);
    };
  }
  if (HiddenNotesLock *lock = entry.hiddenLock()) {
    in.hiddenPinExists = [lock] { return lock->hasPin(); };
    in.changeHiddenPin = [lock, &c](QWidget *context) {
      const QPointer<QWidget> page(context);
      // The lock view has to stay until the PIN dialogs are done, so the continuation releases it.
      // That comes before the early return, which makes it go also when the PIN was not changed or
      // the page has closed meanwhile.
      auto *view = new WindowHiddenLockView(&c.window, c.scheduler);
      lock->changePin(view).then(lock, [page, view](bool changed) {
        view->deleteLater();
        if (!changed || !page) return;
        ToastConfig toast;
        toast.message = QStringLiteral("PIN changed");
        toast.icon = iconTick();
        showToast(page, toast);
      });
    };
  }
  in.notes = &c.notes;
  in.rates = [rates = &c.rates] {
    const std::optional<FetchedRates> &held = rates->snapshot();
    // Before any rates are held the provider falls back to frankfurter, so there is still an
    // attribution and a site to show.
    const RateProvider provider = held ? held->provider : RateProvider::frankfurter;
    return SettingsRates{rates->asOfLabel(), rateProviderAttribution(provider), rateProviderSite(provider)};
  };
  // A urls' opener from the options wins over the desktop's. openAppLink below takes the option as
  // it is and so may be empty.
  in.openUrl = c.options.openUrl ? c.options.openUrl : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
  in.openAppLink = c.options.openUrl;
  if (workspace) {
    in.tagStore = &c.tags;
    // The page can ask for the entries long after this call, so both the workspace and the tag
    // store are held weakly; if either is gone the list is empty.
    in.tagEntries = [shown = QPointer<HomeWorkspace>(workspace), tags = QPointer<TagStore>(&c.tags)]() -> QList<TagFilterEntry> {
      const HomeWorkspace *w = shown.data();
      const TagStore *store = tags.data();
      return w && store ? workspaceTagEntries(*w, *store) : QList<TagFilterEntry>{};
    };
  }
  in.updates = m_updates.get();
  in.assistant = entry.assistant();
  in.chats = &c.chats;
  in.voice.settings = &c.voiceSettings;
  in.voice.failures = sync::readSpeechFailure;
  // Without voice services the policy, queue, models, noise removal and readiness stay unset,
  // while the settings and the failure reader above are there in any case.
  if (AppVoiceServices *voice = c.voiceServices) {
    in.voice.policy = &voice->policy();
    in.voice.queue = voice->queue();
    in.voice.models = &voice->sharedModels();
    in.voice.noise = voice->noiseRemoval();
    in.voice.transcriberReadiness = [voice] { return voice->transcribers().readiness(); };
  }
  if (AppAccount *account = entry.account()) {
    // The speech client is fetched at each use instead of being stored, so the page works with the
    // one the account has at that time.
    in.voice.client = [account] { return account->speechClient(); };
    in.voice.session = &account->controller();
  }
  in.connector = entry.connector();
  // With no root the system's contrast is taken as normal.
  in.systemHighContrast = [root = c.root] { return root && root->systemContrast(); };
  if (ArchiveWiring *archive = entry.archive()) {
    in.exportNotes = archive->exportNotes();
    in.importNotes = archive->importNotes();
  }
  return in;
}

}  // namespace tuvo
