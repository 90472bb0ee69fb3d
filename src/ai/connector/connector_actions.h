#pragma once

// The one layer between the connector's tools and the person's stores: which notes an outside
// assistant may see and change, and the one path that stores note text. Hidden and trashed
// notes do not exist for it; archived notes and notes in shared spaces are read-only.
#include "ai/connector/tool_error.h"
#include "attachments/attachment.h"
#include "editor/markdown/lines/task_lines.h"
#include "model/format_span.h"
#include "model/note.h"
#include "model/records/tag.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class Calculator;
class FolderStore;
class NoteStore;
class TagStore;

struct NoteSelection {
  QString query;  // trimmed before use
  std::optional<bool> pinned;
  bool includeArchived = false;
  bool onlyArchived = false;
  std::optional<QString> tag;
};

struct ConnectorTagCount {
  qsizetype count = 0;
  Tag tag;
};

struct FolderListing {
  QString id;
  QString name;
  std::optional<QString> parentId;
  QStringList notes;
};

class ConnectorActions {
public:
  struct Stores {
    NoteStore &notes;
    TagStore &tags;
    FolderStore &folders;
    // The application's current calculator, asked afresh at each use.
    std::function<std::shared_ptr<Calculator>()> calculator;
    // Until sharing runs, every note with a space id counts as shared with the person.
    std::function<bool(const Note &)> isSharedWithMe;
  };
  explicit ConnectorActions(Stores stores);

  [[nodiscard]] NoteStore &notes() const { return m_s.notes; }
  [[nodiscard]] TagStore &tags() const { return m_s.tags; }
  [[nodiscard]] FolderStore &folders() const { return m_s.folders; }

  // Lookups; each throws its ToolError.
  [[nodiscard]] Note findNote(const QString &id) const;
  [[nodiscard]] static std::optional<QString> readOnlyReason(const Note &note);
  [[nodiscard]] Note writableNote(const QString &id) const;
  [[nodiscard]] Note writableTextNote(const QString &id) const;
  [[nodiscard]] Attachment findVoiceNote(const Note &note, const QString &voiceId) const;

  // The one path that stores note text: an equal body changes nothing; an assistant's change
  // never counts as the person's writing.
  Note setNoteText(const Note &note, const QString &body, const std::optional<QList<FormatSpan>> &spans = std::nullopt,
                   const std::optional<QList<Attachment>> &attachments = std::nullopt);

  // Tag reach.
  [[nodiscard]] bool tagOnHiddenNote(const Tag &tag) const;
  [[nodiscard]] bool tagVisible(const Tag &tag) const;
  [[nodiscard]] Tag findVisibleTag(const QString &name) const;
  [[nodiscard]] Tag editableTag(const QString &name) const;

  // What a listing may show, pinned first, then the latest change.
  [[nodiscard]] QList<Note> selectNotes(const NoteSelection &options = {}) const;
  [[nodiscard]] static QString readableBody(const Note &note);
  // Line number from 1 → the text the editor shows after that line; with `throughLine`, only
  // the lines up to it (the note is worked out no further).
  [[nodiscard]] QMap<int, QString> calculatorResults(const Note &note, std::optional<int> throughLine = std::nullopt) const;
  [[nodiscard]] QList<NoteTaskRef> tasksOf(const std::optional<QString> &noteId) const;
  [[nodiscard]] QList<ConnectorTagCount> tagCounts() const;
  [[nodiscard]] QList<FolderListing> folderListing() const;
  [[nodiscard]] bool isFolderNote(const Note &note) const;
  [[nodiscard]] bool isSharedWithMe(const Note &note) const;

private:
  // Tag ids on a Hidden note, and on a note neither Hidden nor trashed.
  struct TagReach {
    QSet<QString> onHidden;
    QSet<QString> onVisible;
    [[nodiscard]] bool visible(const QString &tagId) const {
      return !onHidden.contains(tagId) || onVisible.contains(tagId);
    }
  };
  [[nodiscard]] TagReach tagReach() const;
  [[nodiscard]] QSet<QString> tagIdsOf(const QList<Note> &notes) const;

  Stores m_s;
  // The last note worked out: a note is read a page at a time.
  struct Results {
    std::optional<Note> note;
    std::weak_ptr<Calculator> calculator;
    qsizetype through = 0;
    QMap<int, QString> lines;
  };
  mutable Results m_results;
};

}  // namespace tuvo
