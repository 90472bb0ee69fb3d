#pragma once

#include "calc/text/calc_lexer.h"
#include "core/text/changed_range.h"
#include "core/text/link_detection.h"  // LinkMatch and LinkPlace only

#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <optional>

namespace tuvo {

class UnitTable;

enum class HighlightKind {
  plain,
  number,
  constant,
  keyword,
  aggregate,
  unit,
  currency,
  function,
  variable,
  operatorKind,
  punctuation,
  comment
};

struct HighlightSpan {
  qsizetype start = 0;
  qsizetype end = 0;
  HighlightKind kind = HighlightKind::plain;
  friend bool operator==(const HighlightSpan &, const HighlightSpan &) = default;
};

// Finds the parts of calculation lines for the editor's colours. Incremental: only the
// lines that changed are scanned again, unless the set of defined names changed.
class CalcLineScanner {
public:
  explicit CalcLineScanner(const UnitTable &catalogue) : m_catalogue(catalogue) {}

  // `links`: the addresses in the text, sorted by start; "//" inside one starts no comment.
  [[nodiscard]] QList<HighlightSpan> scan(const QString &text, const LinkPlaces &links = {});
  [[nodiscard]] QList<HighlightSpan> scan(const QString &text, const QList<LinkMatch> &links);
  // The same, given up (nothing, and the scanner's memory of its last text kept) once `stop`
  // is set: looked at every few lines, for a worker whose result nobody wants any more.
  [[nodiscard]] std::optional<QList<HighlightSpan>> scanUnless(const std::atomic_bool &stop, const QString &text,
                                                               const LinkPlaces &links);

  // The same for a text that `change` made from the one the scan numbered `after` read,
  // `replaced` being what [change.start, change.oldEnd) of that one held; the scanner keeps
  // no copy of the text then. Another scan came between, or the edit does not fit: the texts
  // are compared, or the text read whole.
  [[nodiscard]] QList<HighlightSpan> scanEdited(const QString &text, const LinkPlaces &links, quint64 after,
                                                const ChangedRange &change, const QString &replaced);
  // The number of the last scan, unique among all scanners; 0 before the first.
  [[nodiscard]] quint64 serial() const { return m_serial; }

  // Lines scanned by the last call (for tests of the incremental path).
  [[nodiscard]] int linesScanned() const { return m_linesScanned; }

  // What the last scan kept of the one before: its first `keptBefore` spans, those before
  // `start`, and its spans from index `keptFrom` on, those from `oldEnd` on, moved by
  // newEnd - oldEnd; the spans between are new. [start, oldEnd) and [start, newEnd) are
  // whole lines of the two texts. None: the last scan read the whole text.
  struct Reuse {
    const void *before = nullptr;  // the storage of the spans the scan before gave
    qsizetype start = 0;
    qsizetype oldEnd = 0;
    qsizetype newEnd = 0;
    qsizetype keptBefore = 0;
    qsizetype keptFrom = 0;
  };
  [[nodiscard]] const std::optional<Reuse> &lastReuse() const { return m_reuse; }
  // Between edits: readies the spare for a scan after an edit foreseen at `at` that moves
  // what follows by `shift` (a key typed or taken back), so that the long list of spans that
  // scan makes keeps those after the edit where they lie.
  void readyFor(qsizetype at, qsizetype shift);

private:
  struct Edit {
    ChangedRange change;
    QString replaced;
  };
  [[nodiscard]] std::optional<QList<HighlightSpan>> scanOrStop(const QString &text, const LinkPlaces &links,
                                                               const std::atomic_bool *stop, const Edit *edit = nullptr);
  void scanLine(const QString &line, const LinkPlaces &links, qsizetype offset, QList<HighlightSpan> &out);
  [[nodiscard]] qsizetype labelEnd(const QString &body) const;
  void classify(const QString &text, qsizetype offset, QList<HighlightSpan> &out) const;
  [[nodiscard]] HighlightKind identifierKind(const QList<CalcToken> &tokens, qsizetype j) const;
  [[nodiscard]] bool isDefined(const QString &name) const { return m_names.value(name) > 0; }

  const UnitTable &m_catalogue;
  std::optional<QString> m_lastText;
  QList<HighlightSpan> m_lastSpans;
  // The spans of an earlier scan, whose storage a long note's next scan writes into.
  QList<HighlightSpan> m_spareSpans;
  static constexpr qsizetype kSpareFrom = 1 << 16;
  QHash<QString, int> m_names;
  int m_linesScanned = 0;
  std::optional<Reuse> m_reuse;
  qsizetype m_lastSize = 0;
  quint64 m_serial = 0;
};

}  // namespace tuvo
