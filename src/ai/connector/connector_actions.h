#pragma once

// The one layer between the connector's tools and the person's stores: which notes an outside
// assistant may see and change, and the one path that stores note text. Hidden and trashed
// notes do not exist for it; archived notes and notes in shared spaces are read-only.
#include "ai/connector/tool_error.h"
#include "attachments/attachment.h"
#include "editor/markdown/lines/task_lines.h"
#include "model/format_span.h"
#include "drawings/drawing.h"
#include "model/note.h"
#include "model/records/folder_tree.h"
#include "model/records/tag.h"
#include "model/text_replacements.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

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

// What a tag_note call does to one note's tags, checked before anything is written.
struct TagPlan {
  QStringList kept;      // ids staying, in the note's order
  QList<Tag> found;      // existing tags going on, in the order asked
  QStringList toCreate;  // trimmed names of the tags to make
  QList<Tag> takenOff;   // in the note's order
};

struct TagChange {
  QList<Tag> putOn;  // existing ones first, then the created ones
  QList<Tag> created;
  QList<Tag> takenOff;
};

// One edit of edit_note: find and replace, or a range of the body read_note shows.
struct FindEdit {
  QString find;
  QString replacement;
  std::optional<qint64> occurrence;
};
struct RangeEdit {
  qint64 start = 0;
  std::optional<qint64> end;
  QString text;
  std::optional<QString> expected;
};
using NoteEdit = std::variant<FindEdit, RangeEdit>;

struct DrawResult {
  QStringList added;
  Note note;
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

  // Changing text. Replacements sorted by start, none overlapping, on the body before the call.
  Note applyTextReplacements(const Note &note, const QList<TextReplacement> &replacements);
  Note createTitledNote(const QString &body, const QString &title);
  Note appendToNote(const QString &id, const QString &text);
  // Checked before anything is written; setTitle then writes.
  void checkTitle(const Note &note, const QString &title) const;
  Note setTitle(const Note &note, const QString &title);
  void checkPin(const Note &note) const;
  bool setPinned(const QString &id, bool pinned);
  void checkArchive(const Note &note) const;
  bool setArchived(const QString &id, bool archived);
  Note applyEdits(const QString &id, const QList<NoteEdit> &edits);
  [[nodiscard]] static qsizetype bodyOffsetOf(const Note &note, qint64 offset);

  // Tags.
  [[nodiscard]] TagPlan planTags(const QStringList &current, const QStringList &add, bool createMissing,
                                 const QStringList &remove) const;
  TagChange applyTags(const QString &noteId, const TagPlan &plan);
  TagChange tagNote(const QString &noteId, const QStringList &add, bool createMissing, const QStringList &remove);
  Tag createTag(const QString &name, const std::optional<QString> &colour);
  Tag renameTag(const QString &name, const QString &newName);
  Tag recolourTag(const QString &name, const QString &colour);
  Tag deleteTag(const QString &name);

  // Tasks, by the ids list_tasks gives.
  [[nodiscard]] NoteTaskRef findTask(const QString &id) const;
  NoteTaskRef addTask(const QString &noteId, const QString &text);
  NoteTaskRef setTaskDone(const QString &id, bool done);
  NoteTaskRef rewordTask(const QString &id, const QString &text);
  NoteTaskRef moveTask(const QString &id, const std::optional<QString> &beforeTaskId, const QString &noteId);
  Note removeTask(const QString &id);

  // Folders; FolderStore's refusals become their sentences.
  [[nodiscard]] const FolderNode &liveFolder(const QString &id) const;
  FolderNode createFolder(const QString &name, const std::optional<QString> &parent);
  FolderNode renameFolder(const QString &id, const QString &newName);
  FolderNode moveFolder(const QString &id, const std::optional<QString> &parent);
  FolderNode deleteFolder(const QString &id);
  FolderNode restoreFolder(const QString &id);
  // The folder the note showed in before.
  std::optional<QString> fileNote(const QString &noteId, const std::optional<QString> &folderId);

  DrawResult draw(const json::Array &add, const std::optional<QString> &noteId, const QStringList &remove,
                  const std::optional<QString> &title);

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

// One line of task text, trimmed.
[[nodiscard]] QString checkTaskText(const QString &text);
// The task's line with one line feed next to it; refused for a line holding an attachment.
[[nodiscard]] TextReplacement taskRemovalRange(const NoteTaskRef &task);
[[nodiscard]] QString checkTagColour(const QString &colour);
// One element of draw's "add", made with this id and z.
[[nodiscard]] DrawingElement readDrawingElement(const json::Value &item, const QString &id, qint64 z);

}  // namespace tuvo
