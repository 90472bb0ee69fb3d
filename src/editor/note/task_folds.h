#pragma once

#include "attachments/attachment.h"
#include "core/text/changed_range.h"
#include "editor/markdown/lines/task_lines.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <optional>

namespace tuvo {

class TaskHints;
namespace markdown {
class NoteText;
}

// The folds of the task details of one note: the parsed task lines of the current text, and
// which of them are folded. A task without a stored flag is folded when ticked. Flags live in
// the TaskHints file; until it is loaded the ticks decide and nothing is stored.
class TaskFolds {
public:
  void setNoteId(const QString &noteId);
  void setHints(TaskHints *hints);
  // The note's document, which outlives these folds: a text that is its own is known by its
  // revision, and the change since the last parsed one is the document's, not a diff.
  void setDocument(const markdown::NoteText *document) { m_document = document; }
  [[nodiscard]] TaskHints *hints() const { return m_hints.data(); }

  // Parsed again only when the text changed, and then only around the change: task lines at
  // the start of a line end every details block above them.
  [[nodiscard]] const QList<TaskLine> &taskLines(const QString &text, const QList<Attachment> &attachments = {});
  [[nodiscard]] bool isTaskFolded(const TaskLine &line) const;
  // From a chevron: stores the other state. False when the hints are not loaded.
  bool toggleTaskFold(const TaskLine &line);
  // The caret moved to `offset`: the first folded task whose details hold it opens and stores
  // that. True when one opened.
  bool unfoldTaskAt(qsizetype offset);
  // (details, folded) for every task with details, of the last parsed text.
  [[nodiscard]] const QList<TaskFoldState> &foldedDetails();
  [[nodiscard]] FoldedLine lineDisplay(qsizetype lineStart);
  // A flag was written elsewhere (another editor of the same note, the hints reloaded).
  void clearCache() { m_folds.reset(); }

private:
  [[nodiscard]] QString taskText(const TaskLine &line) const;
  [[nodiscard]] QString keyOf(const TaskLine &line);
  [[nodiscard]] bool reparseAroundChange(const QString &text, const QList<Attachment> &attachments,
                                         std::optional<ChangedRange> known);
  void readStoredFolds();

  QString m_noteId;
  QPointer<TaskHints> m_hints;
  QString m_text;
  bool m_parsed = false;
  const markdown::NoteText *m_document = nullptr;
  // The document's revision whose text m_text is, when it is one.
  std::optional<quint64> m_revision;
  QList<TaskLine> m_lines;
  std::optional<QList<TaskFoldState>> m_folds;
  // Fingerprints of task words seen lately, and this note's stored flags by fingerprint.
  QHash<QString, QString> m_keys;
  QHash<QString, bool> m_stored;
  std::optional<quint64> m_storedRevision;
  // Starts of the folded blocks in text order, and the furthest end among them so far.
  QList<qsizetype> m_foldedStarts;
  QList<qsizetype> m_foldedReach;
};

}  // namespace tuvo
