#include "editor/markdown/lines/task_lines.h"

#include "core/text/text.h"

namespace tuvo {
namespace {

qsizetype lineEndAt(QStringView text, qsizetype start) {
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
  if (p == boxEnd || p >= end || text::isWhiteSpace(text[p].unicode())) return std::nullopt;
  return ChecklistLine{start, end, p, checked};
}

qsizetype indentOf(QStringView text, qsizetype start, qsizetype end) {
  qsizetype p = start;
  while (p < end && (text[p] == u' ' || text[p] == u'\t')) ++p;
  return p - start;
}

std::optional<TaskLineDetails> detailsOf(QStringView text, const ChecklistLine &task) {
  const qsizetype n = task.textStart - task.lineStart;
  if (task.lineEnd >= text.size()) {
    // The one empty candidate at the body end holds nothing that could join.
    return std::nullopt;
  }
  qsizetype first = -1;
  qsizetype last = -1;
  qsizetype held = -1;  // start of the blank lines waiting for a later line to join
  qsizetype start = task.lineEnd + 1;
  while (true) {
    const qsizetype end = lineEndAt(text, start);
    const bool blank = text::isBlank(text.sliced(start, end - start));
    const qsizetype indent = indentOf(text, start, end);
    if (!blank && indent < n) break;
    if (indent >= n) {
      if (first < 0) first = held >= 0 ? held : start;
      held = -1;
      last = end;
    } else if (held < 0) {
      held = start;
    }
    if (end >= text.size()) break;
    start = end + 1;
  }
  if (first < 0) return std::nullopt;
  TaskLineDetails details{first, last, {}};
  return details;
}

}  // namespace

QList<ChecklistLine> parseChecklistLines(QStringView text) {
  QList<ChecklistLine> lines;
  qsizetype start = 0;
  while (true) {
    const qsizetype end = lineEndAt(text, start);
    if (auto line = matchChecklist(text, start, end)) lines.append(*line);
    if (end >= text.size()) break;
    start = end + 1;
  }
  return lines;
}

QList<TaskLine> parseTaskLines(QStringView text) {
  const QList<ChecklistLine> lines = parseChecklistLines(text);
  QList<TaskLine> result;
  result.reserve(lines.size());
  for (qsizetype i = 0; i < lines.size(); ++i) {
    TaskLine task{lines[i], detailsOf(text, lines[i])};
    if (task.details) {
      for (qsizetype j = i + 1; j < lines.size() && lines[j].lineStart <= task.details->end; ++j)
        task.details->checklistLines.append(lines[j]);
    }
    result.append(std::move(task));
  }
  return result;
}

std::optional<ChecklistLine> checklistLineAt(QStringView text, qsizetype lineStart) {
  if (lineStart < 0 || lineStart > text.size()) return std::nullopt;
  if (lineStart > 0 && text[lineStart - 1] != u'\n') return std::nullopt;
  return matchChecklist(text, lineStart, lineEndAt(text, lineStart));
}

std::optional<TaskLine> findTaskLine(QStringView text, const ChecklistLine &line) {
  const auto found = checklistLineAt(text, line.lineStart);
  if (!found) return std::nullopt;
  TaskLine task{*found, detailsOf(text, *found)};
  if (task.details) {
    for (const ChecklistLine &other : parseChecklistLines(text)) {
      if (other.lineStart > found->lineStart && other.lineStart <= task.details->end)
        task.details->checklistLines.append(other);
    }
  }
  return task;
}

}  // namespace tuvo
