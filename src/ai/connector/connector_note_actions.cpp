// What the connector's note tools do to the notes: new notes, appended text, the title line,
// pins and the archive, and edits anywhere in the text.
#include "ai/connector/connector_actions.h"
#include "ai/connector/connector_arguments.h"
#include "ai/connector/connector_catalogue.h"
#include "core/text/attachment_char.h"
#include "model/note_store.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

QString labelFor(const Attachment &a) {
  // Takes the part before the slash, "image" from "image/png". Without a slash indexOf gives -1,
  // the maximum makes it 0, and the empty type falls through to "[file]".
  const QStringView type = QStringView(a.mime()).left(std::max<qsizetype>(0, a.mime().indexOf(u'/')));
  if (type == u"image") return u"[image]"_s;
  if (type == u"audio") return u"[voice note]"_s;
  if (type == u"video") return u"[video]"_s;
  return u"[file]"_s;
}

QString quotedFind(const QString &find) { return quotedText(find, 40); }

}  // namespace

Note ConnectorActions::applyTextReplacements(const Note &note, const QList<TextReplacement> &replacements) {
  // The tuvo:: prefix is needed: inside this member the bare name would find the member itself and
  // not the free function.
  const ReplacedText replaced = tuvo::applyTextReplacements(note->body, note->formats, note->attachments, replacements);
  return setNoteText(note, replaced.body, replaced.spans, replaced.attachments);
}

Note ConnectorActions::createTitledNote(const QString &body, const QString &title) {
  const QString heading = checkNoteText(title, 200, u"title"_s).trimmed();
  if (heading.isEmpty()) throw ToolError(u"A note needs a title."_s);
  const QString rest = checkNoteText(body, 100'000, u"body"_s);
  // The title is the first line of the body: "Milk" with "2 litres" is stored as "Milk", a line
  // feed, then "2 litres". An empty body adds no line feed.
  const Note made = m_s.notes.createNote(rest.isEmpty() ? heading : heading + u'\n' + rest, false, false, false);
  return m_s.notes.findNote(made->id).value_or(made);
}

Note ConnectorActions::appendToNote(const QString &id, const QString &text) {
  const QString added = checkNoteText(text, 20'000, u"text"_s);
  // Blank text is refused, but text with content is added with its outer spaces intact.
  if (added.trimmed().isEmpty()) throw ToolError(u"There’s no text to add."_s);
  const Note note = writableTextNote(id);
  const QString &body = note->body;
  // The text starts on a new line without leaving a gap: a line feed goes in only when the body is
  // not empty and doesn't already end with one.
  return setNoteText(note, body + (body.isEmpty() || body.endsWith(u'\n') ? u""_s : u"\n"_s) + added);
}

// Throws if the rename can't be done and changes nothing, so it can also run ahead of other
// changes.
void ConnectorActions::checkTitle(const Note &note, const QString &title) const {
  const QString line = checkNoteText(title, 200, u"title"_s).trimmed();
  if (line.isEmpty() || line.contains(u'\n')) throw ToolError(u"A title is one line of text."_s);
  (void)writableNote(note->id);
  // Replacing that line would take the attachment's placeholder with it. A drawing's title is
  // stored apart from its elements, so the rule doesn't concern it.
  if (!note->drawing && note.firstLine().contains(QChar(kAttachmentChar)))
    throw ToolError(u"This note’s first line holds an attachment, so it can’t be renamed from here."_s);
}

Note ConnectorActions::setTitle(const Note &note, const QString &title) {
  checkTitle(note, title);
  const QString line = checkNoteText(title, 200, u"title"_s).trimmed();
  if (note->drawing) {
    // The drawing is passed back unchanged, as this call sets title and elements together.
    m_s.notes.updateDrawing(note->id, *note->drawing, line, false);
  } else {
    m_s.notes.replaceTitleLine(note->id, line);
  }
  return findNote(note->id);
}

void ConnectorActions::checkPin(const Note &note) const {
  // The note is looked up again by id, so the decision rests on its present state and not on the
  // caller's copy.
  if (findNote(note->id)->archivedAt) throw ToolError(u"Archived notes can’t be pinned."_s);
}

bool ConnectorActions::setPinned(const QString &id, bool pinned) {
  const Note note = findNote(id);
  checkPin(note);
  // The store offers a toggle, so calling it when the state already matches would do the opposite
  // of what was asked. False tells the caller nothing changed.
  if (m_s.notes.isPinned(id) == pinned) return false;
  return m_s.notes.togglePinned(id).has_value();
}

void ConnectorActions::checkArchive(const Note &note) const {
  if (findNote(note->id)->spaceId) throw ToolError(u"Notes in shared spaces can’t be archived from here."_s);
}

bool ConnectorActions::setArchived(const QString &id, bool archived) {
  const Note note = findNote(id);
  checkArchive(note);
  // Asking for the state the note is already in is no error; it returns false and leaves the store
  // alone.
  if (note->archivedAt.has_value() == archived) return false;
  if (archived) {
    m_s.notes.archiveNote(id);
  } else {
    m_s.notes.unarchiveNote(id);
  }
  return true;
}

// Turns an offset in the text with attachment labels into one in the body, where each attachment
// is a single unit. With an image at body offset 1, "a[image]b" has a label of 7 units: offset 8
// loses 6 and becomes 2, offset 1 stays 1, and offset 4 is refused. The early break relies on
// attachments being ordered by offset.
qsizetype ConnectorActions::bodyOffsetOf(const Note &note, qint64 offset) {
  qint64 shift = 0;
  for (const Attachment &a : note->attachments) {
    const qint64 shown = shift + a.offset();
    const qint64 length = labelFor(a).size();
    if (shown >= offset) break;
    if (offset < shown + length) throw ToolError(u"That offset is inside an attachment."_s);
    // The label counts for length units where the body has one, so later offsets differ by length
    // - 1 more.
    shift += length - 1;
  }
  const qint64 at = offset - shift;
  if (at < 0 || at > note->body.size()) throw ToolError(u"That offset is past the end of the note."_s);
  checkCharacterBoundary(note->body, qsizetype(at));
  return qsizetype(at);
}

// Locates every edit in the body as it stood at the start and applies them together at the end. A
// find therefore never sees text put in by an earlier edit, and one bad edit refuses the whole
// batch.
Note ConnectorActions::applyEdits(const QString &id, const QList<NoteEdit> &edits) {
  if (edits.isEmpty()) throw ToolError(u"There are no edits."_s);
  if (edits.size() > 50) throw ToolError(u"That’s more than 50 edits at once."_s);
  const Note note = writableTextNote(id);
  const QString &body = note->body;
  QList<TextReplacement> replacements;
  for (const NoteEdit &edit : edits) {
    if (const FindEdit *f = std::get_if<FindEdit>(&edit)) {
      const QString find = checkNoteText(f->find, 20'000, u"find"_s);
      const QString replacement = checkNoteText(f->replacement, 20'000, u"replacement"_s);
      // An empty find would match at the same place for ever, because the search below moves on by
      // its length.
      if (find.isEmpty()) throw ToolError(u"find can’t be empty."_s);
      QList<qsizetype> matches;
      // Matches don't overlap: "aa" is found in "aaaa" at 0 and 2, not at 1.
      for (qsizetype at = body.indexOf(find); at >= 0; at = body.indexOf(find, at + find.size())) matches.append(at);
      if (matches.isEmpty()) throw ToolError(quotedFind(find) + u" isn’t in the note."_s);
      if (!f->occurrence && matches.size() > 1)
        throw ToolError(quotedFind(find) + u" is in the note %1 times. Say which occurrence, or all."_s.arg(matches.size()));
      if (f->occurrence && *f->occurrence > matches.size())
        throw ToolError(quotedFind(find) + u" is in the note only %1 times."_s.arg(matches.size()));
      // Occurrences count from 1 and 0 stands for all. Without one given, the checks above have
      // left a single match, so 1 is right.
      const qint64 k = f->occurrence.value_or(1);
      for (qsizetype i = 0; i < matches.size(); ++i) {
        if (k == 0 || i + 1 == k) replacements.append({matches[i], matches[i] + find.size(), replacement});
      }
    } else {
      const RangeEdit &r = std::get<RangeEdit>(edit);
      const qsizetype start = bodyOffsetOf(note, r.start);
      // Without an end the range is empty, which makes the edit an insertion at start.
      const qsizetype end = bodyOffsetOf(note, r.end.value_or(r.start));
      if (end < start) throw ToolError(u"end comes before start."_s);
      const QStringView range = QStringView(body).sliced(start, end - start);
      if (r.expected && range != *r.expected) throw ToolError(u"That note changed; read it again."_s);
      // Find edits need no such test, because checkNoteText already refuses the placeholder in the
      // searched text.
      if (range.contains(QChar(kAttachmentChar))) throw ToolError(u"That would remove an attachment, and assistants can’t."_s);
      replacements.append({start, end, checkNoteText(r.text, 20'000, u"text"_s)});
    }
  }
  // Sorted by start, an overlap anywhere shows up between neighbours, so one pass over adjacent
  // pairs is enough.
  std::stable_sort(replacements.begin(), replacements.end(),
                   [](const TextReplacement &a, const TextReplacement &b) { return a.start < b.start; });
  for (qsizetype i = 1; i < replacements.size(); ++i) {
    // Touching ranges are fine: 0 to 3 and 3 to 5 both apply. An equal start is refused even for
    // empty ranges, since two insertions at one place have no clear order.
    if (replacements[i].start < replacements[i - 1].end || replacements[i].start == replacements[i - 1].start)
      throw ToolError(u"Two of those edits overlap."_s);
  }
  return applyTextReplacements(note, replacements);
}

}  // namespace tuvo
