#pragma once

#include "model/records/tag_filter_entries.h"
#include "sharing/sharing_request.h"
#include "ui/settings/settings_search.h"
#include "ui/settings/voice_section_inputs.h"

#include <QFuture>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace tuvo {

class AssistantController;
class ChatStore;
class AppSettings;
class ConnectorSettings;
class NoteStore;
class SettingsUpdates;
class ShortcutSettings;
class ShortcutHotkeys;
class TagStore;

// The desktop shell as the page sees it: the tray host and the autostart entry.
class SettingsShell {
public:
  virtual ~SettingsShell() = default;
  // None while the desktop has not answered yet.
  [[nodiscard]] virtual std::optional<bool> hasTrayHost() const = 0;
  [[nodiscard]] virtual bool autostartSupported() const = 0;
  [[nodiscard]] virtual bool autostartEnabled() const = 0;
  // Writes or removes the entry, re-reads it, then calls back with nothing on success or
  // the text for the person.
  virtual void setAutostart(bool on, std::function<void(std::optional<QString>)> done) = 0;
  // Asks the desktop again; calls back when the answers are in.
  virtual void refreshTrayAndAutostart(std::function<void()> done) { done(); }
  // The system-wide hotkeys; none when they cannot be registered from here.
  [[nodiscard]] virtual ShortcutHotkeys *hotkeys() { return nullptr; }
  // What a system shortcut runs to open the application.
  [[nodiscard]] virtual QString systemShortcutCommand() const { return {}; }
};

using SettingsIndexFn = std::function<QList<SettingsSearchEntry>()>;

// The exchange rates as the Number format row tells of them.
struct SettingsRates {
  QString date;         // "16 Dec 2026"; empty while no rates are in hand
  QString attribution;  // the credit of their provider (frankfurter's before any fetch)
  QUrl site;            // where the credit links to
};

// What whoever opens the page gives it.
struct SettingsPageInputs {
  AppSettings *settings = nullptr;        // required
  ShortcutSettings *shortcuts = nullptr;  // none: no key labels, no restore
  SettingsShell *shell = nullptr;         // none: no desktop shell
  std::function<bool()> updatePending;    // an update newer than the running version
  SettingsUpdates *updates = nullptr;     // none: no About content
  // The platform's high-contrast flag; false when not given.
  std::function<bool()> systemHighContrast;
  std::optional<SettingsSection> initialSection;
  std::optional<QString> revealKey;
  std::optional<QString> notice;
  // Given: the page only hands over its index and shows nothing.
  std::function<void(SettingsIndexFn)> indexReceiver;
  // Puts every changed shortcut back to its default; true when that went through. None:
  // the bindings are set back directly.
  std::function<bool()> restoreShortcuts;
  // Exports all notes and imports an export archive, their toasts and dialogs over
  // `context`; none: no Backup row for it.
  std::function<void(QWidget *context)> exportNotes;
  std::function<void(QWidget *context)> importNotes;
  // The "Account & sync" section's view; none: the section stays empty.
  std::function<QWidget *(QWidget *parent)> accountSection;
  // The "Sharing" section's view, given what it is to bring forward (only when the page opened
  // at the section); none: the section stays empty. The view is built again at every rebuild of
  // the page, so it should bring the focus forward once.
  std::function<QWidget *(QWidget *parent, const std::optional<SharingRequest> &focus)> sharingSection;
  std::optional<SharingRequest> sharingFocus;
  // Whether a Hidden Notes PIN exists on this computer, asked once when the page opens, and
  // how it is changed over `context` (true when it was).
  std::function<QFuture<bool>()> hiddenPinExists;
  std::function<void(QWidget *context)> changeHiddenPin;
  // The notes the default note is chosen among; none: no default-note row.
  NoteStore *notes = nullptr;
  // The assistant the section's "Tuvo AI" and "Your accounts" groups read and change, and its
  // chats; without the controller (or without voice settings) no assistant groups.
  AssistantController *assistant = nullptr;
  ChatStore *chats = nullptr;
  // The exchange rates' day and credit, and the browser that opens the credit's site (false
  // when it could not); none: no credit line.
  std::function<SettingsRates()> rates;
  std::function<bool(const QUrl &)> openUrl;
  // Opens an install link of an assistant's app; none: the opener that keeps the link (and the
  // token in it) out of every log.
  std::function<bool(const QUrl &)> openAppLink;
  // The tag settings' inputs, which the home workspace supplies: the store and the tags to list
  // with their note counts, in the store's order. Without both there is no Tags group.
  TagStore *tagStore = nullptr;
  std::function<QList<TagFilterEntry>()> tagEntries;
  // The "Voice & AI" section's voice settings and services; without settings no voice groups.
  VoiceSectionInputs voice;
  // The root's assistant connector, which the AI apps panel shows; none: the panel only says
  // where assistants connect.
  ConnectorSettings *connector = nullptr;
};

}  // namespace tuvo
