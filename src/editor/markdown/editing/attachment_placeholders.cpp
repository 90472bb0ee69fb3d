/*
 * Works out where placeholder characters go in a text, using text and offsets alone.
 * planPlaceholders builds the new text and the offsets that placeInsert then gives to the added
 * attachments. Once a text has changed, firstNewPlaceholder finds the new character by comparison,
 * and placeholderLineIndent starts from it to tell how many blanks its line lacks.
 */
#include "editor/markdown/editing/attachment_placeholders.h"

#include "editor/markdown/editing/line_ranges.h"
#include "editor/markdown/lines/line_prefix.h"

#include <algorithm>

namespace tuvo::markdown {

PlaceholderPlan planPlaceholders(const QString &text, qsizetype offset, qsizetype count, bool ownLines) {
  PlaceholderPlan plan;
  const qsizetype e = std::clamp<qsizetype>(offset, 0, text.size());
  const QString lead = e == 0 || text[e - 1] == u'\n' ? QString() : QStringLiteral("\n");
  QString inserted = lead;
  for (qsizetype i = 0; i < count; ++i) {
    // With text "ab", offset 2 and two files, the lead newline takes one place and the offsets are
    // 3 and 5; in one row they are 3 and 4.
    plan.offsets.append(e + lead.size() + (ownLines ? 2 * i : i));
    inserted += QChar(kAttachmentChar);
    if (ownLines && i + 1 < count) inserted += u'\n';
  }
  inserted += u'\n';
  plan.text = text.left(e) + inserted + text.mid(e);
  plan.at = e;
  plan.inserted = inserted.size();
  plan.caret = e + inserted.size();
  return plan;
}

std::optional<qsizetype> firstNewPlaceholder(QStringView oldText, QStringView newText) {
  qsizetype p = 0;
  while (p < oldText.size() && p < newText.size() && oldText[p] == newText[p]) ++p;
  const qsizetype at = newText.indexOf(QChar(kAttachmentChar), p);
  if (at < 0) return std::nullopt;
  return at;
}

std::optional<PlaceholderIndent> placeholderLineIndent(QStringView oldText, const QString &newText) {
  const auto q = firstNewPlaceholder(oldText, newText);
  if (!q) return std::nullopt;
  const LinePrefix line = LinePrefix::analyse(newText, *q);
  if (line.lineStart == 0) return std::nullopt;
  const LinePrefix task = LinePrefix::analyse(newText, line.lineStart - 1);
  // The task item must be the line directly above, ending at the newline before this one.
  if (!task.hasCheckbox() || task.lineEnd != line.lineStart - 1) return std::nullopt;
  const qsizetype indent = task.contentStart - task.lineStart;
  qsizetype present = 0;
  while (line.lineStart + present < newText.size() &&
         (newText[line.lineStart + present] == u' ' || newText[line.lineStart + present] == u'\t'))
    ++present;
  // With an indent of 6 and 2 blanks present, 4 are added. A tab counts as one.
  if (present >= indent) return std::nullopt;
  return PlaceholderIndent{line.lineStart, indent - present};
}

}  // namespace tuvo::markdown
