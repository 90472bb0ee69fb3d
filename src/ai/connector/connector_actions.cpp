/*
 * Looks up notes, tags, tasks and folders for tools and refuses with a ToolError what a tool may
 * not reach. The note lookups build on each other: findNote turns away hidden, trashed and erased
 * notes, writableNote adds the read-only cases, and writableTextNote adds drawings. Access to a
 * tag follows from the notes it is on. setNoteText is the one method here that changes a store,
 * and calculatorResults keeps its last answer for the next call.
 */
#include "ai/connector/connector_actions.h"

#include "calc/notes/calculator.h"
#include "core/text/changed_range.h"
#include "model/edit_range.h"
#include "model/note_search.h"
#include "model/note_store.h"
#include "model/records/folder_store.h"
#include "model/records/tag_store.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Counted in UTF-16 units, not bytes; a body of exactly this size is still accepted.
constexpr qsizetype kMaxBody = 1'000'000;

QString attachmentLabel(const QString &mime) {
  // QStringView::left needs a length that is not negative. A type without a slash gives −1, which
  // becomes 0, and the empty type ends as "[file]".
  const QStringView type = QStringView(mime).left(std::max<qsizetype>(0, mime.indexOf(u'/')));
  if (type == u"image") return u"[image]"_s;
  if (type == u"audio") return u"[voice note]"_s;
  if (type == u"video") return u"[video]"_s;
  return u"[file]"_s;
}

}  // namespace

ConnectorActions::ConnectorActions(Stores stores) : m_s(std::move(stores)) {}

Note ConnectorActions::findNote(const QString &id) const {
  const std::optional<Note> note = m_s.notes.findNote(id);
  // All these cases get the same message, so the answer does not tell a hidden note from one that
  // does not exist.
  if (!note || (*note)->hiddenAt || (*note)->trashedAt || m_s.notes.isErased(id))
    throw ToolError(u"No note with that id."_s);
  return *note;
}

std::optional<QString> ConnectorActions::readOnlyReason(const Note &note) {
  // Archiving is checked first, so an archived note in a shared space gives this reason. No value
  // means that the note may be changed.
  if (note->archivedAt) return u"Archived notes are read-only."_s;
  if (note->spaceId) return u"Notes in shared spaces are read-only here."_s;
  return std::nullopt;
}

Note ConnectorActions::writableNote(const QString &id) const {
  Note note = findNote(id);
  if (std::optional<QString> reason = readOnlyReason(note)) throw ToolError(*reason);
  return note;
}

Note ConnectorActions::writableTextNote(const QString &id) const {
  Note note = writableNote(id);
  if (note->drawing) throw ToolError(u"A drawing has no text. Use draw to change it."_s);
  return note;
}

Attachment ConnectorActions::findVoiceNote(const Note &note, const QString &voiceId) const {
  // The note is read again by id, so the search runs over its present attachments and not the
  // caller's older copy. If the note has since been hidden or trashed, this throws first.
  const Note current = findNote(note->id);
  for (const Attachment &a : current->attachments) {
    if (a.voice() && a.voiceId() == voiceId) return a;
  }
  throw ToolError(u"No voice note with that id in this note."_s);
}

Note ConnectorActions::setNoteText(const Note &note, const QString &body, const std::optional<QList<FormatSpan>> &spans,
                                   const std::optional<QList<Attachment>> &attachments) {
  if (body.size() > kMaxBody) throw ToolError(u"That would make the note too long."_s);
  // The comparison is with the caller's copy. When the text is unchanged nothing is written, and
  // that includes any spans and attachments passed in.
  if (body == note->body) return note;
  // The caller's copy may be behind the store, so the changed range, and the formats and
  // attachments that were not given, are taken from the stored note.
  const Note stored = m_s.notes.findNote(note->id).value_or(note);
  const ChangedRange changed = changedRange(stored->body, body);
  m_s.notes.updateContent(stored->id, body, spans.value_or(stored->formats),
                          attachments.value_or(stored->attachments),
                          EditRange{changed.start, changed.oldEnd, changed.newEnd}, false);
  // Reads the note back so that the caller goes on with the new version; the copy from before the
  // update is only the fallback.
  return m_s.notes.findNote(stored->id).value_or(stored);
}

QSet<QString> ConnectorActions::tagIdsOf(const QList<Note> &notes) const {
  QSet<QString> ids;
  for (const Note &n : notes) {
    for (const Tag &t : m_s.tags.tagsOf(n->id)) ids.insert(t.id);
  }
  return ids;
}

ConnectorActions::TagReach ConnectorActions::tagReach() const {
  TagReach reach;
  // Trashed hidden notes count as hidden, while notes in the ordinary trash count on neither side.
  // Building this walks four lists of notes, so code that checks many tags should take it once, as
  // tagCounts does.
  reach.onHidden = tagIdsOf(m_s.notes.hidden()) | tagIdsOf(m_s.notes.hiddenTrashed());
  reach.onVisible = tagIdsOf(m_s.notes.live()) | tagIdsOf(m_s.notes.archived());
  return reach;
}

bool ConnectorActions::tagOnHiddenNote(const Tag &tag) const { return tagReach().onHidden.contains(tag.id); }

bool ConnectorActions::tagVisible(const Tag &tag) const { return tagReach().visible(tag.id); }

Tag ConnectorActions::findVisibleTag(const QString &name) const {
  const QString trimmed = name.trimmed();
  const std::optional<Tag> tag = m_s.tags.findByName(trimmed);
  // A tag that is not visible gets the same answer as one that does not exist.
  if (!tag || !tagVisible(*tag)) throw ToolError(u"There’s no tag called “"_s + trimmed + u"”."_s);
  return *tag;
}

Tag ConnectorActions::editableTag(const QString &name) const {
  Tag tag = findVisibleTag(name);
  // The tag can be seen through a visible note, but a change to it would also show on the hidden
  // ones.
  if (tagOnHiddenNote(tag)) throw ToolError(u"Change this tag in Tuvo Notes."_s);
  return tag;
}

QList<Note> ConnectorActions::selectNotes(const NoteSelection &options) const {
  std::optional<QString> tagId;
  // An unknown tag throws here; it does not give an empty list.
  if (options.tag) tagId = findVisibleTag(*options.tag).id;
  // The store's search keeps an index of every note: a query reads only the notes it may match.
  const QString query = options.query.trimmed();
  QList<Note> notes;
  if (!options.onlyArchived) notes = query.isEmpty() ? m_s.notes.live() : m_s.notes.search(query);
  // onlyArchived is enough to bring in the archive, and the line above then leaves out the live
  // notes.
  if (options.includeArchived || options.onlyArchived)
    notes += query.isEmpty() ? m_s.notes.archived() : m_s.notes.searchArchive(query);
  QList<Note> kept;
  kept.reserve(notes.size());
  for (const Note &n : notes) {
    if (n->hiddenAt) continue;
    // Without a value for pinned both kinds pass; true or false keeps just that kind.
    if (options.pinned && m_s.notes.isPinned(n->id) != *options.pinned) continue;
    if (tagId) {
      const QList<Tag> tags = m_s.tags.tagsOf(n->id);
      if (std::none_of(tags.begin(), tags.end(), [&](const Tag &t) { return t.id == *tagId; })) continue;
    }
    kept.append(n);
  }
  // Pinned notes come first, then the latest change. The stable sort leaves notes with equal times
  // in the order the store gave them.
  std::stable_sort(kept.begin(), kept.end(), [this](const Note &a, const Note &b) {
    const bool pa = m_s.notes.isPinned(a->id), pb = m_s.notes.isPinned(b->id);
    if (pa != pb) return pa;
    return a->updatedAt > b->updatedAt;
  });
  return kept;
}

// An attachment takes up one character of the body, which is replaced by its label. With an image
// at offset 2 of a five-character body, the result is characters 0 and 1, "[image]", then
// characters 3 and 4.
QString ConnectorActions::readableBody(const Note &note) {
  if (note->drawing) return {};
  if (note->attachments.isEmpty()) return note->body;
  const QString &body = note->body;
  QString out;
  out.reserve(body.size() + 16 * note->attachments.size());
  qsizetype p = 0;
  for (const Attachment &a : note->attachments) {
    const qsizetype at = a.offset();
    // An offset that is repeated, out of order or past the end is skipped; otherwise sliced would
    // get a negative length or a start beyond the text.
    if (at < p || at >= body.size()) continue;
    out += QStringView(body).sliced(p, at - p);
    out += attachmentLabel(a.mime());
    p = at + 1;
  }
  out += QStringView(body).sliced(p);
  return out;
}

QMap<int, QString> ConnectorActions::calculatorResults(const Note &note, std::optional<int> throughLine) const {
  if (note->drawing || !m_s.calculator) return {};
  const std::shared_ptr<Calculator> calculator = m_s.calculator();
  if (!calculator) return {};
  // A line's result reads only the lines above it, so a page needs the note only as far as its
  // last line; paging on through the same note goes on from what was worked out before.
  const QString &body = note->body;
  qsizetype end = body.size();
  if (throughLine) {
    // Finds the newline that ends the last wanted line. For "a\nb\nc" and two lines, at goes from
    // −1 to 1 to 3, and the first three characters are used. With fewer newlines than lines asked
    // for, at ends at −1 and the whole body is read.
    qsizetype at = -1;
    for (int line = 0; line < *throughLine && (at = body.indexOf(u'\n', at + 1)) >= 0; ++line) {}
    if (at >= 0) end = at;
  }
  Results &kept = m_results;
  // The same object is required, not just the same id, so results from another version of the note
  // are not reused. The calculator has to be the same one too.
  const bool same = kept.note && kept.note->isSameObject(note) && kept.calculator.lock() == calculator;
  // Results that already reach far enough are reused, even for a shorter page. Going further works
  // out the text again from its start.
  if (!same || kept.through < end) {
    const QMap<int, CalcLineResult> lines = calculator->lineResults(end == body.size() ? body : body.left(end));
    kept = {note, calculator, end, {}};
    for (auto it = lines.begin(); it != lines.end(); ++it) {
      if (it.key() > 0) kept.lines.insert(it.key() + 1, it->display);
    }
  }
  if (!throughLine) return kept.lines;
  QMap<int, QString> out;
  // The map is sorted by line, so the loop can stop at the first one past the page.
  for (auto it = kept.lines.begin(); it != kept.lines.end() && it.key() <= *throughLine; ++it) out.insert(it.key(), *it);
  return out;
}

QList<NoteTaskRef> ConnectorActions::tasksOf(const std::optional<QString> &noteId) const {
  if (noteId) {
    const Note note = findNote(*noteId);
    // An archived note gives an empty list, whereas a hidden or missing one has already thrown in
    // findNote.
    if (note->archivedAt) return {};
    return listNoteTasks(note);
  }
  QList<NoteTaskRef> tasks;
  for (const Note &n : selectNotes()) tasks += listNoteTasks(n);
  return tasks;
}

QList<ConnectorTagCount> ConnectorActions::tagCounts() const {
  QHash<QString, qsizetype> counts;
  NoteSelection all;
  all.includeArchived = true;
  for (const Note &n : selectNotes(all)) {
    for (const Tag &t : m_s.tags.tagsOf(n->id)) ++counts[t.id];
  }
  const TagReach reach = tagReach();
  QList<ConnectorTagCount> out;
  for (const Tag &t : m_s.tags.tags()) {
    // A visible tag that none of the counted notes carries is still listed, with a count of 0.
    if (reach.visible(t.id)) out.append({counts.value(t.id), t});
  }
  return out;
}

bool ConnectorActions::isSharedWithMe(const Note &note) const {
  if (!note->spaceId) return false;
  // When no check was supplied, a note in a space is taken to be shared with the user, which keeps
  // it out of the folder listing.
  return m_s.isSharedWithMe ? m_s.isSharedWithMe(note) : true;
}

bool ConnectorActions::isFolderNote(const Note &note) const {
  return !note->drawing && !note->hiddenAt && !note->archivedAt && !isSharedWithMe(note);
}

QList<FolderListing> ConnectorActions::folderListing() const {
  const FolderTree &tree = m_s.folders.tree();
  // One pass over the notes, not one per folder: a person may file thousands.
  QHash<QString, QStringList> filed;
  for (const Note &n : m_s.notes.live()) {
    if (!isFolderNote(n)) continue;
    // Notes without a shown folder are left out of the listing altogether.
    if (std::optional<QString> folder = tree.shownFolderOfNote(n->id)) filed[*folder].append(n->id);
  }
  QList<FolderListing> out;
  // A lambda cannot call itself by name unless it is held in a variable with a declared type,
  // hence std::function. The walk lists each folder before its subfolders.
  std::function<void(const QList<FolderNode> &)> walk = [&](const QList<FolderNode> &nodes) {
    for (const FolderNode &node : nodes) {
      // A folder without notes is still listed, with an empty list of ids.
      out.append({node.id, node.name, node.parent, filed.value(node.id)});
      walk(tree.childrenOf(node.id));
    }
  };
  walk(tree.topLevel());
  return out;
}

}  // namespace tuvo
