// The composition root's wiring units, made in the one order the features are wired in, and
// what the rest of the application reads of them.
#include "app/views/app_entry.h"

#include "app/app_account.h"
#include "app/views/app_voice_notes.h"
#include "app/wiring/account_wiring.h"
#include "app/wiring/app_context.h"
#include "app/wiring/archive_wiring.h"
#include "app/wiring/assistant_wiring.h"
#include "app/wiring/attachments_wiring.h"
#include "app/wiring/connector_wiring.h"
#include "app/wiring/days_wiring.h"
#include "app/wiring/desktop_shell_wiring.h"
#include "app/wiring/folders_wiring.h"
#include "app/wiring/hidden_lock_wiring.h"
#include "app/wiring/home_assembly.h"
#include "app/wiring/menu_bar_panel_wiring.h"
#include "app/wiring/notes_list_wiring.h"
#include "app/wiring/rail_wiring.h"
#include "app/wiring/recaps_wiring.h"
#include "app/wiring/settings_page_wiring.h"
#include "app/wiring/sharing_wiring.h"
#include "app/wiring/tags_wiring.h"
#include "app/wiring/tasks_wiring.h"
#include "app/wiring/voice_wiring.h"

namespace tuvo {

// The order the features are wired in, stated once: each phase runs over the units in this
// order, and they are torn down in reverse.
void AppEntry::makeUnits() {
  AppContext &c = *m_context;
  // What the root is built over, and the assistant connector, which the settings page reads.
  m_units.push_back(std::make_unique<DesktopShellWiring>(c));
  m_units.push_back(std::make_unique<MenuBarPanelWiring>(c));
  m_units.push_back(std::make_unique<AccountWiring>(c));
  m_units.push_back(std::make_unique<ConnectorWiring>(c));
  m_units.push_back(std::make_unique<AssistantWiring>(c));
  m_units.push_back(std::make_unique<RecapsWiring>(c));
  // The count is read from the vector's size, six when the vector starts out empty. Which side of
  // this line a push stands on therefore decides whether its unit counts as one before the root,
  // so moving a unit across it changes more than its place in the order.
  m_unitsBeforeRoot = m_units.size();
  // The home workspace's features. Voice comes before attachments: the voice notes give the
  // editors' media services, to which the attachments add the transfer's parts.
  m_units.push_back(std::make_unique<HiddenLockWiring>(c));
  m_units.push_back(std::make_unique<VoiceWiring>(c));
  m_units.push_back(std::make_unique<AttachmentsWiring>(c));
  m_units.push_back(std::make_unique<NotesListWiring>(c));
  m_units.push_back(std::make_unique<FoldersWiring>(c));
  m_units.push_back(std::make_unique<TagsWiring>(c));
  m_units.push_back(std::make_unique<DaysWiring>(c));
  m_units.push_back(std::make_unique<TasksWiring>(c));
  m_units.push_back(std::make_unique<SharingWiring>(c));
  m_units.push_back(std::make_unique<RailWiring>(c));
  m_units.push_back(std::make_unique<ArchiveWiring>(c));
  m_units.push_back(std::make_unique<SettingsPageWiring>(c));
}

// Finds a unit by its type with a walk over the vector in wiring order, and gives null when none
// matches, as before makeUnits has run. The pointer is borrowed: m_units keeps ownership. The
// template's body stands in this source file, so the accessors below are the way for other files
// to reach a unit.
template <typename Unit>
Unit *AppEntry::unit() const {
  for (const std::unique_ptr<WiringUnit> &each : m_units) {
    // dynamic_cast also accepts a class derived from Unit, so if one unit type came to inherit
    // from another, a search for the base would stop at whichever was pushed first.
    if (auto *found = dynamic_cast<Unit *>(each.get())) return found;
  }
  return nullptr;
}

// Calls a getter on the unit that has it, and answers with an empty value when that unit is
// absent, so callers need no check for the unit itself. The return type is deduced, so this
// definition has to stay above the accessors that use it.
template <typename Unit, typename Member>
auto AppEntry::held(Member member) const {
  Unit *found = unit<Unit>();
  using Held = decltype((found->*member)());
  // Held{} is a null pointer for the pointer getters, an empty shared_ptr for the speech client
  // and a value-initialised struct for the others. A getter's result type must therefore be
  // constructible from nothing.
  return found ? (found->*member)() : Held{};
}

DesktopShell *AppEntry::shell() const {
  return held<DesktopShellWiring>(&DesktopShellWiring::shell);
}

// Hands out the unit itself, where the other accessors give something a unit holds.
ArchiveWiring *AppEntry::archive() const {
  return unit<ArchiveWiring>();
}

ConnectorSettings *AppEntry::connector() const {
  return held<ConnectorWiring>(&ConnectorWiring::settings);
}

AssistantController *AppEntry::assistant() const {
  return held<AssistantWiring>(&AssistantWiring::controller);
}

RecapStore *AppEntry::recaps() const {
  return held<RecapsWiring>(&RecapsWiring::store);
}

AppAccount *AppEntry::account() const {
  return held<AccountWiring>(&AccountWiring::account);
}

AppHomeSession *AppEntry::homeSession() const {
  return held<AccountWiring>(&AccountWiring::homeSession);
}

AppTransferParts *AppEntry::transferParts() const {
  return held<AttachmentsWiring>(&AttachmentsWiring::transferParts);
}

FileHandoff AppEntry::fileHandoff() const {
  return held<AttachmentsWiring>(&AttachmentsWiring::fileHandoff);
}

RootAttachmentTransfer *AppEntry::attachmentTransfer() const {
  // Once the unit exists its answer is final, even a null one. The session below is asked only
  // when there is no attachments unit at all.
  if (const auto *attachments = unit<AttachmentsWiring>()) return attachments->attachmentTransfer();
  RootSession *session = m_options.services.session;
  return session ? session->attachmentTransfer() : nullptr;
}

sync::AttachmentTransfer *AppEntry::pictureUploadTransfer() const {
  return held<AttachmentsWiring>(&AttachmentsWiring::pictureUploadTransfer);
}

std::shared_ptr<SpeechServiceClient> AppEntry::signedInSpeechClient() {
  return held<VoiceWiring>(&VoiceWiring::signedInSpeechClient);
}

AppVoiceNotes *AppEntry::voiceNotes() const {
  return held<VoiceWiring>(&VoiceWiring::voiceNotes);
}

HiddenNotesLock *AppEntry::hiddenLock() const {
  return held<HiddenLockWiring>(&HiddenLockWiring::lock);
}

// This and the next three accessors read m_home and not the units, so they stay null until m_home
// is set, however many units have been made.
HomeWorkspace *AppEntry::home() const {
  return m_home ? m_home->workspace() : nullptr;
}

HomeWorkspaceView *AppEntry::homeView() const {
  return m_home ? m_home->view() : nullptr;
}

NotePaneEditors *AppEntry::paneEditors() const {
  return m_home ? m_home->paneEditors() : nullptr;
}

SaveIndicator *AppEntry::saveIndicator() const {
  return m_home ? m_home->saveIndicator() : nullptr;
}

SettingsPageInputs AppEntry::settingsPageInputs() {
  return held<SettingsPageWiring>(&SettingsPageWiring::inputs);
}

void AppEntry::openSettings(const QString &section, const std::optional<QString> &revealKey,
                            const std::optional<SharingRequest> &sharingFocus) {
  // Without a settings unit the request is dropped silently, and the caller gets no sign of it.
  if (auto *page = unit<SettingsPageWiring>()) page->open(section, revealKey, sharingFocus);
}

void AppEntry::openFinder() {
  if (auto *list = unit<NotesListWiring>()) list->openFinder();
}

}  // namespace tuvo
