/*
 * Finds the task lines of a note body with the indented block under each, and derives fold states,
 * plain text and task ids from them. matchChecklist decides on a single line, detailsOf walks down
 * from it to the end of its block, and the public functions apply the two to the whole body or at
 * one line start. Nothing is kept between calls: of a ChecklistLine handed in only lineStart is
 * used, and the line is read again from the text passed with it. Line and attachment offsets must
 * therefore belong to that same text.
 */
#include "editor/markdown/lines/task_lines.h"

#include "core/regex/regex.h"
#include "core/text/attachment_char.h"
#include "core/text/text.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The offset of the "\n" that ends the line, or the text's size on the last line; callers stop on
// the latter before they step to end + 1.
qsizetype taskLineEndAt(QStringView text, qsizetype start) {
  const qsizetype nl = text.indexOf(u'\n', start);
  return nl < 0 ? text.size() : nl;
}

// "^[ \t]*(?:([☐☑])|[-*+] \[([ xX])\])[ \t]+(?=\S)" on one line.
std::optional<ChecklistLine> matchChecklist(QStringView text, qsizetype start, qsizetype end) {
  qsizetype p = start;
  while (p < end && (text[p] == u' ' || text[p] == u'\t')) ++p;
  if (p >= end) return std::nullopt;
  bool checked = false;
  const char16_t c = text[p].unicode();
  if (c == u'☐' || c == u'☑') {
    checked = c == u'☑';
    ++p;
  } else if (c == u'-' || c == u'*' || c == u'+') {
    // The length test comes first and keeps the reads up to p + 4 inside this line: "- [x" has
    // only 4 units and is refused.
    if (p + 5 > end || text[p + 1] != u' ' || text[p + 2] != u'[' || text[p + 4] != u']') return std::nullopt;
    const char16_t box = text[p + 3].unicode();
    if (box != u' ' && box != u'x' && box != u'X') return std::nullopt;
    checked = box != u' ';
    p += 5;
  } else {
    return std::nullopt;
  }
  const qsizetype boxEnd = p;
  while (p < end && (text[p] == u' ' || text[p] == u'\t')) ++p;
  // The box needs a blank behind it and then words, so "☐milk" and a bare "- [ ] " are no task
  // lines. The loop skips only spaces and tabs; other white space in front of the words is refused
  // here.
  if (p == boxEnd || p >= end || text::isWhiteSpace(text[p].unicode())) return std::nullopt;
  return ChecklistLine{start, end, p, checked};
}

// Counts units, not columns: a tab is 1, like a space.
qsizetype indentOf(QStringView text, qsizetype start, qsizetype end) {
  qsizetype p = start;
  while (p < end && (text[p] == u' ' || text[p] == u'\t')) ++p;
  return p - start;
}

// The first line of the block that reads as words once boxes, images and placeholders go.
QString detailsPreview(QStringView block) {
  static const Regex kBracketBox(u"^[-*+] \\[[ xX]\\] ");
  static const Regex kImage(u"!\\[[^\\]]*\\]\\([^)]*\\)", Regex::Global);
  static const Regex kSpaces(u"\\s+", Regex::Global);
  for (QStringView raw : block.tokenize(u'\n')) {
    QString line = text::trimStart(raw);
    if (line.isEmpty()) continue;
    // Placeholders go before the box test, so a box right behind a picture is still recognised. A
    // line left empty by these removals gives way to the next one.
    line.remove(kAttachmentChar);
    if (line.startsWith(u"☐ "_s) || line.startsWith(u"☑ "_s)) {
      line = text::trim(QStringView(line).sliced(2));
    } else if (kBracketBox.test(line)) {
      line = line.sliced(6);
    }
    line = kImage.replace(line, u"");
    if (!line.isEmpty()) return kSpaces.replace(line, u" ");
  }
  return {};
}

// Flags are only ever set, so calls for several lines add up. start is an offset in the whole
// body, because attachments are looked up by their body offset.
void readMediaFlags(QStringView text, qsizetype start, qsizetype end, const QList<Attachment> &attachments,
                    TaskLineDetails &details) {
  const QStringView line = text.sliced(start, end - start);
  if (line.contains(u"![")) details.hasPictures = true;
  for (qsizetype i = line.indexOf(kAttachmentChar); i >= 0; i = line.indexOf(kAttachmentChar, i + 1)) {
    const qsizetype offset = start + i;
    const auto found = std::find_if(attachments.cbegin(), attachments.cend(),
                                    [offset](const Attachment &a) { return a.offset() == offset; });
    if (found != attachments.cend() && found->kind() == AttachmentKind::video)
      details.hasVideo = true;
    else
      details.hasPictures = true;
  }
}

// The block is the run of lines indented at least as far as the task's words. Blank lines with
// less indent join only when a deeper line follows, so they can lead the block or sit inside it
// but not end it. For "☐ a\n  b\n\n  c\n\nd" n is 2: "  b" starts at 4, the empty line at 8 is
// held, "  c" takes it in and ends at 12, the one at 13 stays held and "d" stops the walk, which
// gives [4, 12).
std::optional<TaskLineDetails> detailsOf(QStringView text, const ChecklistLine &task,
                                         const QList<Attachment> &attachments) {
  const qsizetype n = task.textStart - task.lineStart;
  if (task.lineEnd >= text.size()) {
    // The one empty candidate at the body end holds nothing that could join.
    return std::nullopt;
  }
  qsizetype first = -1;
  qsizetype last = -1;
  qsizetype held = -1;  // start of the blank lines waiting for a later line to join
  QList<std::pair<qsizetype, qsizetype>> joined;
  qsizetype start = task.lineEnd + 1;
  while (true) {
    const qsizetype end = taskLineEndAt(text, start);
    const bool blank = text::isBlank(text.sliced(start, end - start));
    const qsizetype indent = indentOf(text, start, end);
    // Nested tasks get no special treatment: their indent alone decides whether they belong to the
    // block.
    if (!blank && indent < n) break;
    if (indent >= n) {
      // A block that opens with held blank lines starts at the first of them.
      if (first < 0) first = held >= 0 ? held : start;
      held = -1;
      last = end;
      joined.append({start, end});
    } else if (held < 0) {
      held = start;
    }
    if (end >= text.size()) break;
    start = end + 1;
  }
  if (first < 0) return std::nullopt;
  TaskLineDetails details;
  details.start = first;
  details.end = last;
  details.previewText = detailsPreview(text.sliced(first, last - first));
  // Held blank lines that joined carry no media, so only the lines that met the indent count.
  for (const auto &[s, e] : joined) readMediaFlags(text, s, e, attachments, details);
  return details;
}

TaskLine taskLineOf(QStringView text, const QList<ChecklistLine> &lines, qsizetype i,
                    const QList<Attachment> &attachments) {
  TaskLine task{lines[i], detailsOf(text, lines[i], attachments)};
  if (task.details) {
    // The lines are in text order, so the first one past the block ends the search. A nested task
    // is listed here and also has its own TaskLine.
    for (qsizetype j = i + 1; j < lines.size() && lines[j].lineStart <= task.details->end; ++j)
      task.details->checklistLines.append(lines[j]);
  }
  return task;
}

// The block's lines; the block of `line` as `findTaskLine` reads it.
std::optional<QList<QStringView>> detailLinesOf(QStringView text, const ChecklistLine &line) {
  const auto task = findTaskLine(text, line);
  if (!task || !task->details) return std::nullopt;
  return text.sliced(task->details->start, task->details->end - task->details->start).split(u'\n');
}

}  // namespace

// A value outside the enumerators gives an empty string.
QString foldedLineText(FoldedLine value) {
  switch (value) {
    case FoldedLine::keep: return u"FoldedLine.keep"_s;
    case FoldedLine::preview: return u"FoldedLine.preview"_s;
    case FoldedLine::hidden: return u"FoldedLine.hidden"_s;
  }
  return {};
}

QList<ChecklistLine> parseChecklistLines(QStringView text) {
  QList<ChecklistLine> lines;
  qsizetype start = 0;
  while (true) {
    const qsizetype end = taskLineEndAt(text, start);
    if (auto line = matchChecklist(text, start, end)) lines.append(*line);
    if (end >= text.size()) break;
    start = end + 1;
  }
  return lines;
}

// Each task walks its own block again, so text under nested tasks is read once for each task that
// holds it.
QList<TaskLine> parseTaskLines(QStringView text, const QList<Attachment> &attachments) {
  const QList<ChecklistLine> lines = parseChecklistLines(text);
  QList<TaskLine> result;
  result.reserve(lines.size());
  for (qsizetype i = 0; i < lines.size(); ++i) result.append(taskLineOf(text, lines, i, attachments));
  return result;
}

std::optional<ChecklistLine> checklistLineAt(QStringView text, qsizetype lineStart) {
  if (lineStart < 0 || lineStart > text.size()) return std::nullopt;
  // An offset in the middle of a line is refused, so a position that no longer fits the text
  // mostly gives nothing instead of half a line.
  if (lineStart > 0 && text[lineStart - 1] != u'\n') return std::nullopt;
  return matchChecklist(text, lineStart, taskLineEndAt(text, lineStart));
}

std::optional<TaskLine> findTaskLine(QStringView text, const ChecklistLine &line) {
  const auto found = checklistLineAt(text, line.lineStart);
  if (!found) return std::nullopt;
  // No attachments are passed, so hasVideo stays false here and a placeholder counts as a picture.
  TaskLine task{*found, detailsOf(text, *found, {})};
  if (task.details) {
    // Only the lines inside the block are walked, not the rest of the body.
    for (qsizetype start = found->lineEnd + 1; start <= task.details->end;) {
      const qsizetype end = taskLineEndAt(text, start);
      if (auto inner = matchChecklist(text, start, end)) task.details->checklistLines.append(*inner);
      if (end >= text.size()) break;
      start = end + 1;
    }
  }
  return task;
}

// Only the words count: the box state and the blanks around them leave the result unchanged.
QString hashTaskText(QStringView text) {
  const QByteArray digest = QCryptographicHash::hash(text::trim(text).toUtf8(), QCryptographicHash::Sha256);
  return QString::fromLatin1(digest.left(8).toHex());
}

// Expects the start of a line: a later offset within the block's first line already answers
// hidden. The first folded state that holds the offset decides, so an outer block must come before
// the blocks nested in it; otherwise an inner preview would show inside a folded outer block.
FoldedLine foldedLineFor(qsizetype offset, const QList<TaskFoldState> &states) {
  for (const TaskFoldState &state : states) {
    if (!state.folded) continue;
    if (state.details.start == offset) return FoldedLine::preview;
    if (state.details.start < offset && state.details.end >= offset) return FoldedLine::hidden;
  }
  return FoldedLine::keep;
}

QString readTaskDetails(QStringView text, const ChecklistLine &line) {
  const auto task = findTaskLine(text, line);
  if (!task || !task->details) return {};
  const qsizetype n = task->line.textStart - task->line.lineStart;
  const QList<QStringView> lines =
      text.sliced(task->details->start, task->details->end - task->details->start).split(u'\n');
  qsizetype k = -1;
  for (QStringView l : lines) {
    if (text::isBlank(l)) continue;
    const qsizetype indent = indentOf(l, 0, l.size());
    if (k < 0 || indent < k) k = indent;
  }
  // Non-blank lines of a block are indented by n or more, so n takes effect only when the block is
  // all blank and k is still -1.
  k = std::max(k, n);
  QStringList out;
  out.reserve(lines.size());
  // With k = 4, "    a" and "      b" become "a" and "  b"; a blank line shorter than k loses just
  // what it has.
  for (QStringView l : lines) out.append(l.sliced(std::min(k, indentOf(l, 0, l.size()))).toString());
  return out.join(u'\n');
}

namespace {

// Accepts the word only between units that are no letter or digit: "Video: cat" holds "video",
// "videos" does not.
bool holdsWord(QStringView text, QStringView word) {
  for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(word, at + 1, Qt::CaseInsensitive)) {
    const qsizetype end = at + word.size();
    const bool startsWord = at == 0 || !text[at - 1].isLetterOrNumber();
    const bool endsWord = end == text.size() || !text[end].isLetterOrNumber();
    if (startsWord && endsWord) return true;
  }
  return false;
}

}  // namespace

QString describeTaskDetails(QStringView text, const ChecklistLine &line, const QList<Attachment> &attachments) {
  const auto lines = detailLinesOf(text, line);
  if (!lines) return {};
  QStringList out;
  bool holdsVideo = false;
  for (QStringView l : *lines) {
    // The lines are views into text, so the pointer difference is the line's body offset, which
    // attachment offsets are compared with. Copied strings would break this.
    const qsizetype start = l.data() - text.data();
    holdsVideo = holdsVideo || std::any_of(attachments.cbegin(), attachments.cend(), [&](const Attachment &a) {
      return a.kind() == AttachmentKind::video && a.offset() >= start && a.offset() < start + l.size();
    });
    const QString trimmed = text::trim(l);
    // all_of is true for an empty range, so without the first test a blank line would read
    // "pictures".
    const bool onlyPlaceholders = !trimmed.isEmpty() && std::all_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) {
      return c == kAttachmentChar;
    });
    if (onlyPlaceholders)
      out.append(trimmed.size() == 1 ? u"picture"_s : u"pictures"_s);
    else
      out.append(text::trimStart(l));
  }
  QString described = text::trim(out.join(u'\n'));
  // A video alone on its line has already been written as "picture", so such a block gives
  // "picture\nvideo".
  if (holdsVideo && !holdsWord(described, u"video")) described += described.isEmpty() ? u"video"_s : u"\nvideo"_s;
  return described;
}

QList<NoteTaskRef> listNoteTasks(const Note &note) {
  QList<NoteTaskRef> refs;
  if (note->drawing) return refs;
  QHash<QString, int> seen;
  const QString &body = note->body;
  for (const ChecklistLine &line : parseChecklistLines(body)) {
    QString words = text::trim(QStringView(body).sliced(line.textStart, line.lineEnd - line.textStart));
    const QString hash = hashTaskText(words);
    // Counts equal words from the top: two "milk" tasks end in "~0" and "~1". Ticking one keeps
    // its id, but removing the first turns the second into "~0".
    const int occurrence = seen[hash]++;
    refs.append({line.checked, note->id + u'~' + hash + u'~' + QString::number(occurrence), line, note,
                 std::move(words)});
  }
  return refs;
}

// Only glyph or bracket is taken over from the first task: its indent is dropped and "* [ ]" also
// leads to "- [ ] ". A body without tasks gets the glyph.
QString checklistPrefixFor(QStringView body, bool checked) {
  const QList<ChecklistLine> lines = parseChecklistLines(body);
  if (!lines.isEmpty()) {
    const QStringView prefix = body.sliced(lines[0].lineStart, lines[0].textStart - lines[0].lineStart);
    const QStringView box = prefix.sliced(indentOf(prefix, 0, prefix.size()));
    if (!box.startsWith(u'☐') && !box.startsWith(u'☑')) return checked ? u"- [x] "_s : u"- [ ] "_s;
  }
  return checked ? u"☑ "_s : u"☐ "_s;
}

QString checklistPrefixFor(const Note &note, bool checked) { return checklistPrefixFor(note->body, checked); }

}  // namespace tuvo
