#pragma once

#include "editor/note/views/media_tiles_layer.h"
#include "ui/home/voice_note_opening.h"
#include "kit/views/popover.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace tuvo {

class AppVoiceServices;
class AssistantController;
class TranslationSettings;
class NoteEditor;
class SaveDialog;
class Scheduler;
class VoicePlayer;

struct AppVoiceNotesOptions {
  AppVoiceServices *voice = nullptr;
  NoteStore *notes = nullptr;
  VoiceSettings *settings = nullptr;
  Scheduler *scheduler = nullptr;
  // The window the voice note page opens over.
  std::function<QWidget *()> window;
  std::function<QString()> activeNoteId;
  std::function<bool(const QString &noteId)> isEditable;
  // The open editor of a note, if any: page actions that change the text go through it so
  // that they are one undo step there.
  std::function<NoteEditor *(const QString &noteId)> editorOf;
  std::function<void(const QString &section)> openSettings;
  // The assistant of the moment; the page asks it only while it is on.
  std::function<AssistantController *()> assistant;
  TranslationSettings *translation = nullptr;
  // The save dialog's chosen path, or none.
  std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)> saveFileAs;
};

// Voice notes in the running application: the one player, the tiles' voice services and
// the voice note page opened from a tile.
class AppVoiceNotes final {
public:
  explicit AppVoiceNotes(AppVoiceNotesOptions options);
  ~AppVoiceNotes();

  // What every note editor's tiles use of voice notes.
  [[nodiscard]] NoteMediaServices mediaServices();
  [[nodiscard]] VoicePlayer &player() const { return *m_player; }
  [[nodiscard]] VoiceNoteOpening &opening() const { return *m_opening; }
  // The voice note page now shown, if any.
  [[nodiscard]] PopoverRoute *shownPage() const { return m_page.data(); }

private:
  void showSheet(VoiceNoteSheet sheet);

  AppVoiceNotesOptions m_options;
  std::unique_ptr<SaveDialog> m_saveDialog;
  std::unique_ptr<VoicePlayer> m_player;
  std::unique_ptr<VoiceNoteOpening> m_opening;
  QPointer<PopoverRoute> m_page;
};

// The text of a voice note page put into the note on a line of its own after the
// recording's line; none when the recording is no longer in the body.
struct VoiceTextInsertion {
  qsizetype at = 0;
  QString text;
};
[[nodiscard]] std::optional<VoiceTextInsertion> voiceTextInsertion(const QString &body,
                                                                   const QList<Attachment> &attachments,
                                                                   const QString &hash, const QString &text);

}  // namespace tuvo
