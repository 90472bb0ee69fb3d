/*
 * Puts the home workspace's library and settings interfaces over the note store and the app
 * settings. Nothing is cached: reads ask the owner again and hand out plain values, and writes go
 * straight through. Both adapters hold references, so the store and the settings must outlive
 * them. The settings side turns a missing note id into an empty string and, when selecting, an
 * empty string back into none.
 */
#include "ui/home/adapters/store_home_ports.h"

#include "app/app_settings.h"
#include "attachments/attachment.h"
#include "model/note_store.h"

namespace tuvo {

NoteStoreHomeLibrary::NoteStoreHomeLibrary(NoteStore &store, Extras extras)
    : m_store(store), m_extras(std::move(extras)) {}

// The result is a snapshot that does not follow later changes; an empty or unknown id gives none.
std::optional<HomeNote> NoteStoreHomeLibrary::note(const QString &id) const {
  if (id.isEmpty()) return std::nullopt;
  const std::optional<Note> found = m_store.findNote(id);
  if (!found) return std::nullopt;
  const NoteData &data = found->data();
  HomeNote out;
  out.id = data.id;
  out.title = found->displayTitle();
  out.archived = data.archivedAt.has_value();
  out.hidden = data.hiddenAt.has_value();
  out.trashed = data.trashedAt.has_value();
  out.blank = found->isBlank();
  out.attachments = !data.attachments.isEmpty();
  out.inSpace = data.spaceId.has_value();
  out.drawing = data.drawing.has_value();
  // Only a note in a space can be read-only, and only when canEdit is given and says no. Without
  // that function, notes in spaces count as editable.
  out.readOnly = out.inSpace && m_extras.canEdit && !m_extras.canEdit(id);
  return out;
}

QStringList NoteStoreHomeLibrary::liveIds() const {
  QStringList ids;
  for (const Note &n : m_store.live()) ids.append(n->id);
  return ids;
}

bool NoteStoreHomeLibrary::onlyWelcomeNote() const { return m_extras.onlyWelcomeNote && m_extras.onlyWelcomeNote(); }

QString NoteStoreHomeLibrary::noteOfRecording(const QString &recordingId) const {
  // Keeps an empty id from matching an attachment that has one of its ids empty.
  if (recordingId.isEmpty()) return {};
  for (const Note &n : m_store.notes()) {
    for (const Attachment &a : n->attachments) {
      if (a.kind() != AttachmentKind::voice) continue;
      // The caller may hold any of the three ids of a recording; the first note in store order
      // with a match wins.
      if (a.hash() == recordingId || a.voiceId() == recordingId || a.attachmentId() == recordingId) return n->id;
    }
  }
  return {};
}

QString NoteStoreHomeLibrary::folderName(const QString &folderId) const {
  return m_extras.folderName ? m_extras.folderName(folderId) : QString();
}

QString NoteStoreHomeLibrary::createNote(const QString &text, bool hidden) {
  return m_store.createNote(text, false, hidden)->id;
}

void NoteStoreHomeLibrary::restorePlaceholder(const QString &noteId) { m_store.restorePlaceholderBody(noteId); }

void NoteStoreHomeLibrary::deleteForGood(const QStringList &ids) {
  // The set drops ids given twice.
  m_store.deleteNotes(QSet<QString>(ids.begin(), ids.end()));
}

QString AppSettingsHomeSettings::defaultNote() const { return m_settings.defaultNote().value_or(QString()); }

QString AppSettingsHomeSettings::selectedNote() const { return m_settings.selectedNote().value_or(QString()); }

bool AppSettingsHomeSettings::readyToTypeOnOpen() const { return m_settings.readyToTypeOnOpen(); }

void AppSettingsHomeSettings::clearDefaultNote() { m_settings.setDefaultNote(std::nullopt); }

void AppSettingsHomeSettings::selectNote(const QString &noteId) {
  m_settings.selectNote(noteId.isEmpty() ? std::nullopt : std::optional<QString>(noteId));
}

}  // namespace tuvo
