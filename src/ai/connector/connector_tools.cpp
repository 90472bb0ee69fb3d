/*
 * Runs the connector's tools by name and turns what they find into JSON answers. A call passes the
 * check on changes, goes to its handler, and comes back as a ToolOutcome whether it succeeded or
 * threw a ToolError. The reading handlers share one pattern: read the arguments, fetch through
 * m_actions, then fill an answer that must stay within kAnswerBudget encoded bytes. Lists grow
 * entry by entry and hand out a cursor where they stop, while long texts are cut by pageEnd and
 * continue from an offset. Sizes are measured on the encoded JSON, so a change to an answer's
 * fields must also reach the place where its size is worked out.
 */
#include "ai/connector/connector_tools.h"

#include "ai/connector/connector_arguments.h"
#include "ai/connector/connector_catalogue.h"
#include "core/json/json.h"
#include "core/text/text.h"
#include "drawings/drawing_svg.h"
#include "model/note_store.h"
#include "model/records/tag_store.h"

#include <QByteArray>
#include <QDateTime>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr qsizetype kTaskTextCharacters = 500;
constexpr qsizetype kTaskDetailCharacters = 1'000;

// Counts UTF-8 bytes of the encoded form, so escapes and non-ASCII letters weigh more than their
// character count suggests.
qsizetype encodedSize(const json::Value &value) { return json::encodeUtf8(value).size(); }


// Adds entries to a list while the whole answer stays within the budget; `overhead` is the
// answer's size with the list empty.
class BoundedList {
public:
  explicit BoundedList(qsizetype overhead) : m_used(overhead) {}
  bool add(json::Value entry) {
    // The extra byte is the comma before every entry but the first. With an overhead of 20, three
    // entries of 10 bytes come to 20 + 10 + 11 + 11 = 52.
    const qsizetype size = encodedSize(entry) + (m_items.isEmpty() ? 0 : 1);
    // A refused entry leaves the list unchanged, so the caller may still try a smaller one, as
    // listFolders does.
    if (m_used + size > ConnectorTools::kAnswerBudget) return false;
    m_used += size;
    m_items.append(std::move(entry));
    return true;
  }
  // Bytes left for one more entry, its comma already taken off; this can fall just below zero when
  // the list is full.
  [[nodiscard]] qsizetype room() const { return ConnectorTools::kAnswerBudget - m_used - (m_items.isEmpty() ? 0 : 1); }
  [[nodiscard]] const json::Array &items() const { return m_items; }

private:
  qsizetype m_used;
  json::Array m_items;
};

// Where a page of `text` from `offset` ends: at most kPageCharacters on, and no further than the
// whole answer (`answerSize` of an end) fits the budget. With `atLineBreak`, a page that stops
// short ends after its last line break when that lies in its second half. Never between the
// halves of a surrogate pair.
qsizetype pageEnd(QStringView text, qsizetype offset, bool atLineBreak,
                  const std::function<qsizetype(qsizetype)> &answerSize) {
  const qsizetype length = text.size();
  const qsizetype hardEnd = std::min(length, offset + ConnectorTools::kPageCharacters);
  auto fits = [&](qsizetype end) { return answerSize(end) <= ConnectorTools::kAnswerBudget; };
  qsizetype end = hardEnd;
  if (!fits(hardEnd)) {
    // Binary search for the last end that fits, which relies on the answer growing with the page.
    // lo counts as fitting without a test and hi is known not to fit. With offset 0, hi 8 and room
    // for 5, it tries 4, 6 and 5 and stops at 5.
    qsizetype lo = offset, hi = hardEnd;
    while (hi - lo > 1) {
      const qsizetype mid = lo + (hi - lo) / 2;
      (fits(mid) ? lo : hi) = mid;
    }
    end = lo;
  }
  if (end < length) {
    // Steps back over the first half of a pair, leaving the whole character to the next page.
    if (end > offset && text::splitsSurrogatePair(text, end)) --end;
    if (atLineBreak) {
      const qsizetype window = end - offset;
      const qsizetype lastBreak = end > offset ? text.lastIndexOf(u'\n', end - 1) : -1;
      // A break in the first half is passed over, since ending there would waste most of the page.
      // For a page from 0 to 100, a break at 60 ends it at 61, while one at 40 leaves it at 100.
      if (lastBreak >= offset && lastBreak > offset + window / 2) end = lastBreak + 1;
    }
  }
  // Whatever the budget, a page moves on.
  if (end == offset && offset < length) end = std::min(length, offset + (text::splitsSurrogatePair(text, offset + 1) ? 2 : 1));
  return end;
}

json::Value orNull(const std::optional<QString> &text) { return text ? json::Value(*text) : json::Value(); }
// A null next offset tells the assistant that the text has been read to its end.
json::Value endOrNull(qsizetype end, qsizetype length) { return end < length ? json::Value(end) : json::Value(); }

}  // namespace

QString connectorTime(Instant at) {
  const qint64 micros = at.micros();
  qint64 seconds = micros / 1'000'000;
  qint64 fraction = micros % 1'000'000;
  // Division rounds toward zero, so a time before 1970 leaves a negative fraction. One microsecond
  // before the epoch becomes second -1 with fraction 999999, written 1969-12-31T23:59:59.999999Z.
  if (fraction < 0) {
    fraction += 1'000'000;
    --seconds;
  }
  const QString whole = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(u"yyyy-MM-ddTHH:mm:ss"_s);
  // Whole milliseconds get three digits and anything finer gets six: a fraction of 5000 is written
  // 005, and 5001 is written 005001.
  const QString digits = fraction % 1000 == 0 ? QString::number(fraction / 1000).rightJustified(3, u'0')
                                              : QString::number(fraction).rightJustified(6, u'0');
  return whole + u'.' + digits + u'Z';
}

// Joins the numbers with dots and encodes them as URL-safe Base64, so {12, 3} becomes "12.3" and
// then "MTIuMw==". decodeListCursor reads the same form back, so the two must change together.
QString encodeListCursor(const QList<qsizetype> &position) {
  QStringList numbers;
  for (const qsizetype n : position) numbers.append(QString::number(n));
  return QString::fromLatin1(numbers.join(u'.').toLatin1().toBase64(QByteArray::Base64UrlEncoding));
}

QList<qsizetype> decodeListCursor(const json::Value &value, qsizetype numbers, QStringView tool) {
  // No cursor means the first page: zeros in every place.
  if (value.isNull()) return QList<qsizetype>(numbers, 0);
  // Built once up front, so whatever is wrong with a cursor, the assistant gets the same sentence.
  const ToolError refused(u"That cursor isn’t one "_s + tool.toString() + u" gave out."_s);
  if (!value.isString() || value.stringView().isEmpty()) throw refused;
  const QByteArray encoded = value.toString().toLatin1();
  // The longest cursor given out here holds two numbers of up to 19 digits and a dot, 39 bytes or
  // 52 in Base64, so 64 leaves room to spare.
  if (encoded.size() != value.stringView().size() || encoded.size() > 64) throw refused;
  // Without the abort option Qt skips characters that aren't Base64, and a garbled cursor could
  // still decode to some position.
  const auto decoded = QByteArray::fromBase64Encoding(
      encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw refused;
  const QList<QByteArray> parts = decoded.decoded.split('.');
  if (parts.size() != numbers) throw refused;
  QList<qsizetype> position;
  for (const QByteArray &digits : parts) {
    // Digits only, because toLongLong would also take a sign or surrounding spaces. A number too
    // large for it is caught by ok below.
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      throw refused;
    bool ok = false;
    const qlonglong n = digits.toLongLong(&ok);
    if (!ok || n < 0) throw refused;
    position.append(qsizetype(n));
  }
  return position;
}

QString encodeNotesCursor(qsizetype offset) { return encodeListCursor({offset}); }

qsizetype decodeNotesCursor(const json::Value &value) { return decodeListCursor(value, 1, u"list_notes").front(); }

QString transcriptText(const Transcript &transcript) {
  // Speakers are named only when there are at least two; with one, a label on every line would say
  // nothing.
  const bool named = transcript.speakerNumbers().size() >= 2;
  QStringList lines;
  lines.reserve(transcript.segments.size());
  for (const TranscriptSegment &s : transcript.segments) {
    // A negative start is shown as 0:00. Minutes are not carried into hours, so 3,725,000 ms reads
    // [62:05].
    const qint64 start = std::max<qint64>(0, s.s);
    QString line = u'[' + QString::number(start / 60000) + u':' +
                   QString::number((start / 1000) % 60).rightJustified(2, u'0') + u"] "_s;
    if (named && s.sp) {
      const QString name = transcript.speakers.value(*s.sp).trimmed();
      line += (name.isEmpty() ? u"Speaker "_s + QString::number(*s.sp + 1) : name) + u": "_s;
    }
    line += s.t.trimmed();
    lines.append(line);
  }
  return lines.join(u'\n');
}

ConnectorTools::ConnectorTools(ConnectorActions &actions) : m_actions(actions) {}

// The namespace is needed: inside the class the bare name means this method, which would then call
// itself without end.
json::Array ConnectorTools::listedTools(bool writesAllowed) const { return tuvo::listedTools(writesAllowed); }

ToolOutcome ConnectorTools::call(const QString &name, const json::Object &arguments, bool writesAllowed) {
  const QString verb = toolVerbPhrase(name);
  // Comes before the dispatch, so no write handler even looks at its arguments while changes are
  // off.
  if (isWriteTool(name) && !writesAllowed)
    return {u"Couldn’t "_s + verb + u": changes are off"_s,
            u"Changes are off. Turn on Allow changes in Tuvo Notes, Settings, AI apps."_s, std::nullopt, nullptr};
  try {
    if (name == u"list_notes") return listNotes(arguments);
    if (name == u"read_note") return readNote(arguments);
    if (name == u"read_voice_note") return readVoiceNote(arguments);
    if (name == u"list_tasks") return listTasks(arguments);
    if (name == u"list_tags") return listTags();
    if (name == u"list_folders") return listFolders(arguments);
    if (name == u"create_note") return createNote(arguments);
    if (name == u"append_to_note") return appendToNote(arguments);
    if (name == u"edit_note") return editNote(arguments);
    if (name == u"update_note") return updateNote(arguments);
    if (name == u"tag_note") return tagNote(arguments);
    if (name == u"manage_tag") return manageTag(arguments);
    if (name == u"manage_folder") return manageFolder(arguments);
    if (name == u"file_note") return fileNote(arguments);
    if (name == u"add_task") return addTask(arguments);
    if (name == u"set_task_done") return setTaskDone(arguments);
    if (name == u"edit_task") return editTask(arguments);
    if (name == u"draw") return draw(arguments);
    // Thrown inside the try, so an unknown name is answered like any other refusal.
    throw ToolError(u"There’s no tool called "_s + name + u"."_s);
  } catch (const ToolError &e) {
    // The activity line gets the message worked into a clause, while the assistant gets the whole
    // sentence. Only ToolError is caught; other exceptions pass on to the caller.
    return {u"Couldn’t "_s + verb + u": "_s + errorClause(e.message()), e.message(), std::nullopt, nullptr};
  }
}

json::Object ConnectorTools::noteJson(const Note &note) const {
  json::Array tags;
  for (const Tag &t : m_actions.tags().tagsOf(note->id)) tags.append(t.name.v);
  qint64 open = 0, done = 0;
  // Counted from the note's text on each call, so the figures match what list_tasks would find
  // there.
  for (const NoteTaskRef &task : listNoteTasks(note)) ++(task.done ? done : open);
  return json::Object{
      {u"id"_s, note->id},
      {u"title"_s, note.displayTitle()},
      {u"kind"_s, note->drawing ? u"drawing"_s : u"note"_s},
      {u"created_at"_s, connectorTime(note->createdAt)},
      {u"updated_at"_s, connectorTime(note->updatedAt)},
      {u"pinned"_s, m_actions.notes().isPinned(note->id)},
      {u"archived"_s, note->archivedAt.has_value()},
      {u"shared"_s, note->spaceId.has_value()},
      {u"tags"_s, std::move(tags)},
      {u"open_tasks"_s, open},
      {u"done_tasks"_s, done},
  };
}

json::Object ConnectorTools::taskJson(const NoteTaskRef &task) {
  json::Object o{{u"id"_s, task.id},
                 {u"note_id"_s, task.note->id},
                 {u"note_title"_s, task.note.displayTitle()},
                 {u"text"_s, shortenText(task.text, kTaskTextCharacters)},
                 {u"done"_s, task.done}};
  const QString details = describeTaskDetails(task.note->body, task.line, task.note->attachments);
  // The key is left out when there are no details, so its absence means none.
  if (!details.isEmpty()) o.insert(u"details"_s, shortenText(details, kTaskDetailCharacters));
  return o;
}

// Picks the line shown under a search hit: the first body line containing the query's first word,
// whatever its case. For "blue pen" only "blue" is looked for, and it may sit inside a longer
// word. When no line has it, the title stands in.
QString ConnectorTools::noteSnippet(const Note &note, QStringView query) {
  const QStringView trimmed = query.trimmed();
  qsizetype wordEnd = 0;
  while (wordEnd < trimmed.size() && !trimmed[wordEnd].isSpace()) ++wordEnd;
  const QString word = trimmed.left(wordEnd).toString().toLower();
  const QString body = ConnectorActions::readableBody(note);
  QString line;
  bool found = false;
  if (!word.isEmpty()) {
    for (QStringView l : QStringView(body).split(u'\n')) {
      if (l.toString().toLower().contains(word)) {
        line = l.toString();
        found = true;
        break;
      }
    }
  }
  if (!found) line = note.displayTitle();
  return shortenText(line.trimmed(), 160);
}

json::Object ConnectorTools::folderJson(const FolderNode &folder) {
  return json::Object{{u"id"_s, folder.id}, {u"name"_s, folder.name}, {u"parent_id"_s, orNull(folder.parent)}};
}

ToolOutcome ConnectorTools::listNotes(const json::Object &arguments) const {
  NoteSelection selection;
  selection.query = readText(arguments, u"query"_s, 200).value_or(QString());
  const qint64 limit = readWholeNumber(arguments, u"limit"_s, 1, 100).value_or(30);
  const qsizetype offset = decodeNotesCursor(arguments.value(u"cursor"));
  selection.includeArchived = readBool(arguments, u"include_archived"_s).value_or(false);
  selection.onlyArchived = readBool(arguments, u"only_archived"_s).value_or(false);
  selection.tag = readText(arguments, u"tag"_s, 200);
  // Left optional, unlike the two archive flags, so the selection can tell "not asked" from "not
  // pinned".
  selection.pinned = readBool(arguments, u"pinned"_s);
  const QList<Note> notes = m_actions.selectNotes(selection);
  const QString query = selection.query.trimmed();

  // A long next cursor is still short: its size is allowed for once.
  const qsizetype overhead = encodedSize(json::Object{{u"notes"_s, json::Array()}, {u"next_cursor"_s, encodeNotesCursor(notes.size())}});
  BoundedList page(overhead);
  // Index of the first note not yet given. With 70 notes, a limit of 30 and enough room, the pages
  // end at 30, 60 and 70, and the last has no cursor. An offset beyond the list gives an empty
  // page without one.
  qsizetype next = offset;
  for (; next < notes.size() && next - offset < limit; ++next) {
    json::Object entry = noteJson(notes[next]);
    if (!query.isEmpty()) entry.insert(u"snippet"_s, noteSnippet(notes[next], query));
    // The cursor carries on from a note the answer had no room for.
    if (!page.add(std::move(entry))) break;
  }
  const json::Value cursor = next < notes.size() ? json::Value(encodeNotesCursor(next)) : json::Value();
  ToolOutcome outcome;
  outcome.text = query.isEmpty() ? u"Listed "_s + countPhrase(page.items().size(), u"note") : u"Searched for "_s + quotedText(query, 40);
  outcome.result = json::Object{{u"notes"_s, page.items()}, {u"next_cursor"_s, cursor}};
  return outcome;
}

ToolOutcome ConnectorTools::readNote(const json::Object &arguments) const {
  const Note note = m_actions.findNote(requireText(arguments, u"id"_s));
  // Offsets count in this readable text, not in the stored body, so a next_offset is only good for
  // the text made here.
  const QString text = ConnectorActions::readableBody(note);
  const qsizetype length = text.size();
  const qint64 offset = readWholeNumber(arguments, u"offset"_s, 0).value_or(0);
  // An offset equal to the length is allowed and gives an empty body with no next offset.
  if (offset > length) throw ToolError(u"That offset is past the end of the note."_s);
  checkCharacterBoundary(text, qsizetype(offset));

  json::Array attachments;
  for (const Attachment &a : note->attachments) attachments.append(a.toolDescription());
  json::Value drawing;
  if (note->drawing) {
    const QString svg = drawingToSvg(*note->drawing);
    // A picture over the limit turns into null, while the number of elements is still told.
    drawing = json::Object{{u"svg"_s, orNull(svg.size() > kMaxSvgCharacters ? std::nullopt : std::optional(svg))},
                           {u"elements"_s, qint64(note->drawing->elements().size())}};
  }
  const json::Object noteObject = noteJson(note);
  const qsizetype linesBefore = QStringView(text).left(offset).count(u'\n');
  // Line breaks of the longest page, so each trial end counts its lines without a scan.
  std::vector<qsizetype> breaks;
  const qsizetype hardEnd = std::min(length, qsizetype(offset) + kPageCharacters);
  for (qsizetype i = text.indexOf(u'\n', offset); i >= 0 && i < hardEnd; i = text.indexOf(u'\n', i + 1)) breaks.push_back(i);
  // Asked for once, up to the last line the longest page can reach; the trial answers below then
  // pick from it without calculating again.
  const QMap<int, QString> results = m_actions.calculatorResults(note, int(linesBefore + qsizetype(breaks.size()) + 1));

  // Builds the answer for a given end. Both the size trials and the final result come from here,
  // so what was measured is what gets sent.
  auto answerAt = [&](qsizetype end, const json::Value &drawingValue) {
    // Lines that begin inside the page; a final line break opens the next page's line.
    const qsizetype last = end > offset ? end - 1 : offset;
    const qsizetype inside = std::lower_bound(breaks.begin(), breaks.end(), last) - breaks.begin();
    const int first = int(linesBefore + 1), final = int(linesBefore + inside + 1);
    json::Array lineResults;
    for (auto it = results.lowerBound(first); it != results.end() && it.key() <= final; ++it)
      lineResults.append(json::Object{{u"line"_s, it.key()}, {u"value"_s, it.value()}});
    return json::Object{{u"note"_s, noteObject},
                        {u"body"_s, QStringView(text).sliced(offset, end - offset).toString()},
                        {u"offset"_s, offset},
                        {u"next_offset"_s, endOrNull(end, length)},
                        {u"results"_s, std::move(lineResults)},
                        {u"read_only"_s, orNull(ConnectorActions::readOnlyReason(note))},
                        {u"attachments"_s, attachments},
                        {u"drawing"_s, drawingValue}};
  };
  // A drawing too large for one answer comes without its picture.
  if (note->drawing && encodedSize(answerAt(offset, drawing)) > kAnswerBudget)
    drawing = json::Object{{u"svg"_s, orNull(std::nullopt)}, {u"elements"_s, qint64(note->drawing->elements().size())}};
  // Runs only once the drawing is settled, since the text gets whatever room the drawing leaves.
  const qsizetype end = pageEnd(text, offset, true, [&](qsizetype e) { return encodedSize(answerAt(e, drawing)); });

  ToolOutcome outcome;
  outcome.text = u"Read "_s + quotedText(note.displayTitle(), 40);
  outcome.result = answerAt(end, drawing);
  return outcome;
}

ToolOutcome ConnectorTools::readVoiceNote(const json::Object &arguments) const {
  const Note note = m_actions.findNote(requireText(arguments, u"note_id"_s));
  const Attachment attachment = m_actions.findVoiceNote(note, requireText(arguments, u"voice_id"_s));
  const VoiceAttachment *found = attachment.voice();
  if (!found) throw ToolError(u"No voice note with that id in this note."_s);
  const VoiceAttachment &voice = *found;
  // Without a transcript the text is empty, so only offset 0 passes the check below, and the
  // answer carries null instead of an empty string.
  const QString text = voice.transcript ? transcriptText(*voice.transcript) : QString();
  const qsizetype length = text.size();
  const qint64 offset = readWholeNumber(arguments, u"offset"_s, 0).value_or(0);
  if (offset > length) throw ToolError(u"That offset is past the end of the transcript."_s);
  checkCharacterBoundary(text, qsizetype(offset));

  json::Value summary;
  if (voice.summary) {
    json::Array points;
    for (const QString &p : voice.summary->points) points.append(p);
    summary = json::Object{{u"title"_s, voice.summary->title}, {u"points"_s, std::move(points)}};
  }
  json::Array takes;
  for (const WrittenPost &post : voice.takes)
    takes.append(json::Object{{u"kind"_s, voiceTakeKindName(post.kind)}, {u"text"_s, post.text}});
  // Summary and takes come again with every page, so they take their share of the budget each time
  // and only the transcript is cut.
  auto answerAt = [&](qsizetype end) {
    return json::Object{{u"duration_ms"_s, voice.durationMs},
                        {u"summary"_s, summary},
                        {u"takes"_s, takes},
                        {u"transcript"_s, orNull(voice.transcript ? std::optional(text.sliced(offset, end - offset))
                                                                  : std::nullopt)},
                        {u"offset"_s, offset},
                        {u"next_offset"_s, endOrNull(end, length)}};
  };
  // Ends where the room ends, even in the middle of a line, as no line break is asked for.
  const qsizetype end = pageEnd(text, offset, false, [&](qsizetype e) { return encodedSize(answerAt(e)); });
  ToolOutcome outcome;
  outcome.text = u"Read a voice note in "_s + quotedText(note.displayTitle(), 40);
  outcome.result = answerAt(end);
  return outcome;
}

ToolOutcome ConnectorTools::listTasks(const json::Object &arguments) const {
  const QString status = readText(arguments, u"status"_s).value_or(u"open"_s);
  if (status != u"open" && status != u"done" && status != u"all") throw ToolError(u"status is open, done or all."_s);
  const qint64 limit = readWholeNumber(arguments, u"limit"_s, 1, 200).value_or(50);
  const qsizetype from = decodeListCursor(arguments.value(u"cursor"), 1, u"list_tasks").front();
  const std::optional<QString> noteId = readText(arguments, u"note_id"_s);
  QList<NoteTaskRef> tasks = m_actions.tasksOf(noteId);
  if (status != u"all") {
    const bool done = status == u"done";
    // Filtering happens before paging, so a cursor counts within the filtered list. It only
    // carries on correctly when sent with the same status and note.
    tasks.removeIf([done](const NoteTaskRef &t) { return t.done != done; });
  }
  // A page ends at the limit or where the answer is full; the cursor carries on from there.
  BoundedList listed(encodedSize(json::Object{{u"tasks"_s, json::Array()}, {u"next_cursor"_s, encodeListCursor({tasks.size()})}}));
  // Stays on the first task not given, whether the limit or the budget ended the page, so that
  // task opens the next one.
  qsizetype next = from;
  for (; next < tasks.size() && next - from < limit; ++next) {
    if (!listed.add(taskJson(tasks[next]))) break;
  }
  ToolOutcome outcome;
  outcome.text = u"Listed "_s + countPhrase(listed.items().size(), status == u"all" ? u"task"_s : status + u" task"_s);
  outcome.result = json::Object{{u"tasks"_s, listed.items()},
                                {u"next_cursor"_s, next < tasks.size() ? json::Value(encodeListCursor({next})) : json::Value()}};
  return outcome;
}

ToolOutcome ConnectorTools::listTags() const {
  const QList<ConnectorTagCount> counts = m_actions.tagCounts();
  // There is no cursor here: tags past the budget are left out for good, and the notice below says
  // how many.
  BoundedList listed(encodedSize(json::Object{{u"tags"_s, json::Array()}}));
  for (const ConnectorTagCount &c : counts) {
    if (!listed.add(json::Object{{u"name"_s, c.tag.name.v}, {u"colour"_s, c.tag.colour.v}, {u"notes"_s, qint64(c.count)}}))
      break;
  }
  const qsizetype shown = listed.items().size();
  ToolOutcome outcome;
  outcome.text = u"Listed "_s + countPhrase(shown, u"tag");
  outcome.result = json::Object{{u"tags"_s, listed.items()}};
  if (shown < counts.size())
    outcome.notice = u"%1 more tags were left out: an answer can only be so long. list_notes with a tag finds a tag’s notes."_s
                         .arg(counts.size() - shown);
  return outcome;
}

ToolOutcome ConnectorTools::listFolders(const json::Object &arguments) const {
  // Where a page starts: a folder, and how many of its notes an earlier page gave.
  const QList<qsizetype> at = decodeListCursor(arguments.value(u"cursor"), 2, u"list_folders");
  const QList<FolderListing> folders = m_actions.folderListing();
  auto entry = [](const FolderListing &f, qsizetype from, qsizetype to) {
    json::Array notes;
    for (qsizetype i = from; i < to; ++i) notes.append(f.notes[i]);
    return json::Object{
        {u"id"_s, f.id}, {u"name"_s, f.name}, {u"parent_id"_s, orNull(f.parentId)}, {u"notes"_s, std::move(notes)}};
  };
  // The cursor's size is allowed for with the largest numbers it could hold, the folder count and
  // the longest list of notes, so the real one can't push the answer over the budget.
  qsizetype mostNotes = 0;
  for (const FolderListing &f : folders) mostNotes = std::max(mostNotes, f.notes.size());
  BoundedList listed(encodedSize(json::Object{{u"folders"_s, json::Array()},
                                              {u"next_cursor"_s, encodeListCursor({folders.size(), mostNotes})}}));
  qsizetype folder = at[0], note = at[1];
  for (; folder < folders.size(); ++folder, note = 0) {
    const FolderListing &f = folders[folder];
    // The folder may have lost notes since the cursor was given out, and the count must not run
    // past its end.
    note = std::min(note, f.notes.size());
    if (listed.add(entry(f, note, f.notes.size()))) continue;
    // The folder that no longer fits comes with as many of its notes as there is room for.
    qsizetype room = listed.room() - encodedSize(entry(f, note, note));
    qsizetype kept = note;
    while (kept < f.notes.size()) {
      // Adds up bytes note by note, with a comma after the first, so the folder needn't be encoded
      // again for each trial.
      const qsizetype size = encodedSize(f.notes[kept]) + (kept > note ? 1 : 0);
      if (size > room) break;
      room -= size;
      ++kept;
    }
    // If even one note doesn't fit, the position stays put and the next page begins with this
    // folder. Otherwise the cursor keeps both numbers: {2, 40} means the third folder, with its
    // first 40 notes already given.
    if (kept > note && listed.add(entry(f, note, kept))) note = kept;
    break;
  }
  ToolOutcome outcome;
  outcome.text = u"Listed folders"_s;
  outcome.result = json::Object{{u"folders"_s, listed.items()},
                                {u"next_cursor"_s, folder < folders.size() ? json::Value(encodeListCursor({folder, note}))
                                                                           : json::Value()}};
  return outcome;
}

}  // namespace tuvo
