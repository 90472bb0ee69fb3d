#pragma once

#include "editor/field/block_height_index.h"
#include "editor/field/views/line_layout.h"
#include "editor/markdown/markdown_table_span.h"

#include <QFont>
#include <QHash>
#include <QSet>
#include <QSizeF>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>

namespace tuvo {

class LineIndex;

// One line's styling as the field's line-information source gives it. Offsets in `runs`
// and `placeholders` count from the line's start.
struct EditorLineInfo {
  bool hidden = false;  // folded away: height 0, nothing painted
  QList<LineFormatRun> runs;
  QList<LinePlaceholder> placeholders;
  double indent = 0;  // pixels, on both sides of the text
  int prefixLength = 0;
  std::optional<double> rowHeight;  // pixels; every row is at least this tall
  friend bool operator==(const EditorLineInfo &, const EditorLineInfo &) = default;
};

// What sits beside or under a line (a result pill, the title gap).
struct LineDecoration {
  double extraHeight = 0;
  double minHeight = 0;
  double reservedWidth = 0;
  friend bool operator==(const LineDecoration &, const LineDecoration &) = default;
};

// What the layout asks its styling source before it reuses the line infos it keeps.
struct StylingQuestion {
  // The stretch of the current text that edits since the last question replaced, whole
  // lines; none: the text is as it was.
  std::optional<markdown::TextRange> edited;
  qsizetype textLength = 0;
  // The stretches of the current text whose lines have infos kept; none: nothing is kept.
  QList<markdown::TextRange> scopes;
};

// The lines of the field's LineIndex as laid-out painters and pixel heights. Painters are
// cached by content, so an edit or a rebuild lays out only the lines whose content changed;
// a line's height is an estimate from its length until the line is laid out. Line infos are
// kept across edits and caret moves: the styling source names the stretches a change may
// have restyled, and only the lines that meet them are asked again.
class EditorLineLayout {
public:
  using InfoSource = std::function<EditorLineInfo(qsizetype line)>;
  // The stretches of the current text whose lines may be styled otherwise than when last
  // asked; none: every line.
  using DamageSource = std::function<std::optional<QList<markdown::TextRange>>(const StylingQuestion &)>;
  using DecorationSource = std::function<std::optional<LineDecoration>(qsizetype line)>;
  static constexpr int kPainterCacheSize = 2048;

  EditorLineLayout(const LineIndex &lines, QFont baseFont, QColor baseColour, InfoSource source,
                   double caretMargin = 2.7, Qt::Alignment alignment = Qt::AlignLeft);
  ~EditorLineLayout();
  EditorLineLayout(const EditorLineLayout &) = delete;
  EditorLineLayout &operator=(const EditorLineLayout &) = delete;

  [[nodiscard]] const EditorLineInfo &lineInfo(qsizetype line);
  [[nodiscard]] const LineLayout &linePainter(qsizetype line);
  // The same painter, shared: what a painted frame keeps to tell later whether the line changed.
  [[nodiscard]] std::shared_ptr<const LineLayout> sharedLinePainter(qsizetype line);
  [[nodiscard]] std::shared_ptr<const LineLayout> painterFor(qsizetype line, double width);
  [[nodiscard]] bool decorationBelow(qsizetype line) const { return m_decorationBelow.contains(line); }
  [[nodiscard]] double lineHeight(qsizetype line);
  // Lays the line out when need be and stores its height; 0 for a hidden line.
  double measureLine(qsizetype line);
  [[nodiscard]] double estimateHeight(qsizetype line) const;
  [[nodiscard]] bool isMeasured(qsizetype line) const { return m_linePainters.contains(line); }

  void setWidth(double width);
  [[nodiscard]] std::optional<double> width() const { return m_width; }
  [[nodiscard]] bool hasHeights() const { return m_heights.has_value(); }
  [[nodiscard]] BlockHeightIndex &heights() { return *m_heights; }
  [[nodiscard]] const BlockHeightIndex &heights() const { return *m_heights; }

  void onLinesReplaced(const LineSplice &splice);
  void invalidateLines();
  // The styling may have changed: before a line info is read again, the damage source says
  // which lines to ask again (without one, every line).
  void restyleLines() { m_restyle = true; }
  void setInfoSource(InfoSource source, DamageSource damage = {});
  void setDecorationSource(DecorationSource source);
  // The decorations may have changed, the styling not: only the kept lines whose decoration
  // differs from the one they were laid out beside are laid out again. Returns how many.
  qsizetype redecorateLines();
  [[nodiscard]] bool hasDecorationSource() const { return bool(m_decorations); }
  void setBaseColour(const QColor &colour);
  [[nodiscard]] const QFont &baseFont() const { return m_baseFont; }

  // The scroll offset that puts the last line's bottom at the viewport's bottom less room.
  [[nodiscard]] double endScrollOffset(double viewportExtent, double room);

  [[nodiscard]] QSizeF measureText(const QString &text) const;
  [[nodiscard]] double singleRowHeight() const;
  [[nodiscard]] double averageCharWidth() const;

  // Painters laid out since construction: what tests and benchmarks count.
  [[nodiscard]] qint64 layoutCount() const { return m_layoutCount; }
  [[nodiscard]] int cachedPainterCount() const { return int(m_cache.size()); }

private:
  struct Key {
    QString text;
    EditorLineInfo info;
    double width = 0;
    friend bool operator==(const Key &, const Key &) = default;
  };
  struct Entry {
    Key key;
    size_t hash = 0;
    std::shared_ptr<LineLayout> painter;
  };
  [[nodiscard]] static size_t hashOf(const Key &key);
  [[nodiscard]] std::shared_ptr<const LineLayout> buildLinePainter(qsizetype line);
  void syncStyling();
  [[nodiscard]] QList<markdown::TextRange> keptScopes() const;
  void dropLine(qsizetype line);

  const LineIndex &m_lines;
  QFont m_baseFont;
  QColor m_baseColour;
  InfoSource m_source;
  DamageSource m_damage;
  DecorationSource m_decorations;
  double m_caretMargin = 2.7;
  Qt::Alignment m_alignment = Qt::AlignLeft;

  std::list<Entry> m_cache;  // least recently used first
  std::unordered_multimap<size_t, std::list<Entry>::iterator> m_cacheIndex;
  QHash<qsizetype, EditorLineInfo> m_infos;
  QHash<qsizetype, std::shared_ptr<const LineLayout>> m_linePainters;
  QSet<qsizetype> m_decorationBelow;
  QHash<qsizetype, std::optional<LineDecoration>> m_painterDecorations;  // what each kept painter was laid out beside
  QSet<qsizetype> m_used;  // lines whose info was read since the last change
  std::optional<double> m_width;
  std::optional<BlockHeightIndex> m_heights;
  mutable std::optional<double> m_singleRowHeight;  // computed at first use
  mutable std::optional<double> m_averageCharWidth;
  qint64 m_layoutCount = 0;
  bool m_restyle = false;
  // The lines [first, second) edits replaced since the damage source was last asked.
  std::optional<std::pair<qsizetype, qsizetype>> m_edited;
};

// A field's line styling: each line's info from its start and end offsets (the end before
// its newline) and, optionally, which stretches a change restyled.
struct LineStylingSource {
  using Info = std::function<EditorLineInfo(qsizetype start, qsizetype end)>;
  Info info;
  EditorLineLayout::DamageSource damage;

  LineStylingSource() = default;
  LineStylingSource(Info i, EditorLineLayout::DamageSource d) : info(std::move(i)), damage(std::move(d)) {}
  // A bare function styles without damage: every change asks every line again.
  template <typename F, typename = std::enable_if_t<std::is_invocable_r_v<EditorLineInfo, F &, qsizetype, qsizetype>>>
  LineStylingSource(F f) : info(std::move(f)) {}  // NOLINT(google-explicit-constructor)
  explicit operator bool() const { return bool(info); }
};

}  // namespace tuvo
