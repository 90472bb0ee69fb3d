#pragma once

#include "attachments/attachment.h"
#include "core/time/instant.h"
#include "editor/markdown/editing/editor_text_value.h"
#include "model/edit_range.h"
#include "model/format_span.h"
#include "settings/settings_enums.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

// The stored {attachments, text, spans} of a note.
struct NoteContent {
  QList<Attachment> attachments;
  QString text;
  QList<FormatSpan> spans;
};

// What the editor logic reads of the workspace's pane configuration; a new one replaces the
// old at every build of the pane.
struct NoteEditorPane {
  QString noteId;
  QString text;
  QList<FormatSpan> formatSpans;
  QList<Attachment> attachments;
  bool readOnly = false;
  bool markdownInNotes = true;
  bool dailySeparators = true;
  bool readyToType = false;
  bool focusOnOpen = false;
  bool recordingBusy = false;
  bool canRecordVoiceNote = false;  // the pane's recordVoiceNote is given
  bool spellCheck = true;            // "spellCheck.v1"
  bool showKeyboard = false;         // ask for an on-screen keyboard on focus
  std::optional<qsizetype> savedCaret;
  Instant lastEditedAt;

  // How the view shows the note.
  WritingFont writingFont = WritingFont::clean;
  double textScale = 1;  // the editor's zoom ("editorTextScale.v1")
  bool edgeToEdge = false;
  bool showCalcResults = true;
  PaperStyle paperStyle = PaperStyle::plain;
  std::optional<QString> readOnlyReason;

  // The only road to the store.
  std::function<void(const QString &text, const QList<FormatSpan> &spans, const QList<Attachment> &attachments,
                     std::optional<EditRange> range)>
      onChanged;
  std::function<std::optional<NoteContent>()> currentContent;
  std::function<void(markdown::EditorSelection selection, const QString &text, bool textChanged)> onSelectionChanged;
  std::function<void(qsizetype offset)> rememberCaret;
  std::function<void()> onPlaceholderTitle;
  std::function<Instant()> now;
  std::function<QDateTime(Instant)> inTimeZone;

  // Formatting and the slash palette.
  bool addingImages = false;
  bool addingVideos = false;
  bool addingFiles = false;
  std::optional<QString> lastSlashCommand;  // a command's value name
  std::function<void(const QString &command)> onSlashCommandChosen;
  // The person turned Markdown on from the prompt ("markdownInNotes.v1").
  std::function<void(bool on)> turnOnMarkdown;
  std::function<void()> recordVoiceNote;
  // Takes photos or videos into this note; absent where there is no camera screen.
  std::function<void()> openCamera;
  // The label of the person's binding for a shortcut action's value name; empty when unbound.
  std::function<QString(const QString &action)> shortcutLabel;
};

}  // namespace tuvo
