#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tuvo {

// Base units [start, end) replaced by `text`.
struct TextEdit {
  qsizetype start = 0;
  qsizetype end = 0;
  QString text;

  friend bool operator==(const TextEdit &, const TextEdit &) = default;
};

// The three-way merge of two changed versions of a text against their common base, at the
// level of UTF-16 units, with tables that map every unit of each side into the merged text.
// A unit one side kept and the other deleted has equal start and end entries.
struct TextDiff {
  QString text;
  std::vector<qint32> oursStart;
  std::vector<qint32> oursEnd;
  std::vector<qint32> theirsStart;
  std::vector<qint32> theirsEnd;

  [[nodiscard]] static TextDiff between(QStringView base, QStringView ours, QStringView theirs);
  // Ascending, non-overlapping edits that turn base into other. A changed middle that needs
  // more than kMaxEditDistance steps is one replacement.
  [[nodiscard]] static QList<TextEdit> editsBetween(QStringView base, QStringView other);
  // Edits as editsBetween gives them, but of whole lines: lines are compared as units, and a
  // line that is an attachment character alone never matches another, so that a moved
  // attachment's line is removed and written anew where it went, as the move made it, rather
  // than the lines it passed being moved around it. None past kMaxEditDistance line steps.
  [[nodiscard]] static std::optional<QList<TextEdit>> lineEditsBetween(QStringView base, QStringView other);
  // Maps a start offset of one side through its start table.
  [[nodiscard]] qsizetype compute(const std::vector<qint32> &table, qsizetype offset) const;
  // Maps a caret or range end of "ours" through oursEnd.
  [[nodiscard]] qsizetype lineStartOf(qsizetype offset) const;

  static constexpr qsizetype kMaxEditDistance = 1000;
};

}  // namespace tuvo
