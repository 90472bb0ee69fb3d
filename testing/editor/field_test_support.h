/*
 * Gives field logic a text layout it can query without fonts or a widget. The row list is rebuilt
 * from the current text on each query, and the hit tests, caret rectangles, selection boxes and
 * content height derive from it, so they agree with one another after a change of text. What the
 * logic does to the host, such as applying a value, revealing a position or showing the toolbar,
 * is recorded in public members. Tests set those same members to choose focus, layout state or
 * viewport.
 */
#pragma once

// A FieldHost for the logic tests: a monospaced layout where every code unit is 10 px wide,
// rows hold `columns` code units (hard wrap) and are 20 px high.

#include "editor/field/field_clipboard.h"
#include "editor/field/field_host.h"

#include <QList>

#include <cmath>
#include <optional>

namespace tuvo::testing {

class FakeFieldHost : public FieldHost {
public:
  static constexpr double kCharWidth = 10;
  static constexpr double kRowHeight = 20;

  // One visual row, with end exclusive. lastOfLine is false when the row ends at a wrap; then its
  // end is also the next row's start, and affinity decides which row a position there belongs to.
  struct Row {
    qsizetype start = 0;
    qsizetype end = 0;
    bool lastOfLine = true;
  };

  explicit FakeFieldHost(QString text = {}, int columns = 10) : m_columns(columns) {
    m_value.text = std::move(text);
    m_value.selection = EditorSelection::caret(m_value.text.size());
  }

  // Unlike applyEditingValue, the two setters leave causes alone, so that list holds just the
  // edits made by the logic under test.
  void setValue(EditorTextValue value) { m_value = std::move(value); }
  void setSelection(qsizetype base, qsizetype extent) { m_value.selection = EditorSelection::range(base, extent); }

  // --- FieldHost ---
  [[nodiscard]] const EditorTextValue &value() const override { return m_value; }
  [[nodiscard]] bool readOnly() const override { return m_readOnly; }
  [[nodiscard]] bool hasFocus() const override { return m_focus; }
  void applyEditingValue(const EditorTextValue &value, SelectionCause cause) override {
    m_value = value;
    causes.append(cause);
  }

  [[nodiscard]] QList<Row> rows() const {
    QList<Row> out;
    const QString &t = m_value.text;
    qsizetype lineStart = 0;
    // Running i up to and including size() closes the last line, which has no newline after it.
    // Newlines belong to no row: "ab\n" gives rows 0 to 2 and 3 to 3.
    for (qsizetype i = 0; i <= t.size(); ++i) {
      if (i < t.size() && t[i] != u'\n') continue;
      qsizetype s = lineStart;
      // The body runs before the test so that an empty line still gets a row. With 10 columns, a
      // line of 12 units gives 0 to 10 (wrapped) and 10 to 12 (last). m_columns must be above
      // zero, or s would not advance.
      do {
        const qsizetype e = std::min(i, s + m_columns);
        out.append({s, e, e == i});
        s = e;
      } while (s < i);
      lineStart = i + 1;
    }
    return out;
  }

  [[nodiscard]] qsizetype rowOf(TextPosition p) const {
    const QList<Row> all = rows();
    for (qsizetype r = 0; r < all.size(); ++r) {
      const Row &row = all[r];
      if (p.offset < row.start || p.offset > row.end) continue;
      // At a wrap, Downstream moves on to the next row and Upstream stays: with 10 columns and 12
      // units, offset 10 is row 1 or row 0.
      if (p.offset == row.end && !row.lastOfLine && p.affinity == TextAffinity::Downstream) continue;
      return r;
    }
    return all.size() - 1;
  }

  [[nodiscard]] TextPosition positionAt(QPointF point) const override {
    const QList<Row> all = rows();
    // A point below the last row means the end of the text, whatever its x; a point above the
    // first row is clamped into row 0.
    if (point.y() >= all.size() * kRowHeight) return {m_value.text.size(), TextAffinity::Downstream};
    const qsizetype r = std::clamp<qsizetype>(qsizetype(std::floor(point.y() / kRowHeight)), 0, all.size() - 1);
    const Row &row = all[r];
    // Rounds to the nearest gap between units: x 14 gives column 1, x 15 gives column 2.
    const qsizetype col = std::clamp<qsizetype>(qsizetype(std::lround(point.x() / kCharWidth)), 0, row.end - row.start);
    const qsizetype offset = row.start + col;
    // A hit on the right edge of a wrapped row answers Upstream; with Downstream, rowOf would put
    // the caret at the start of the row below.
    const bool upstream = offset == row.end && !row.lastOfLine;
    return {offset, upstream ? TextAffinity::Upstream : TextAffinity::Downstream};
  }
  [[nodiscard]] std::optional<QRectF> caretRectFor(TextPosition p) const override {
    if (!m_laidOut) return std::nullopt;
    const qsizetype r = rowOf(p);
    const Row row = rows()[r];
    const double x = double(std::clamp(p.offset, row.start, row.end) - row.start) * kCharWidth;
    // The 1.7 px caret is centred on the gap: column 3 is at x 30, so the rectangle starts at
    // 29.15.
    return QRectF(x - 0.85, r * kRowHeight, 1.7, kRowHeight);
  }
  [[nodiscard]] std::optional<QRectF> rowRectAt(TextPosition p) const override {
    if (!m_laidOut) return std::nullopt;
    return QRectF(0, rowOf(p) * kRowHeight, m_columns * kCharWidth, kRowHeight);
  }
  [[nodiscard]] TextRange lineBoundaryAt(qsizetype offset) const override {
    // The bounds are those of the visual row, not of the whole line up to its newline. Downstream
    // makes an offset at a wrap count for the row that starts there.
    const Row row = rows()[rowOf({offset, TextAffinity::Downstream})];
    return {row.start, row.end};
  }
  [[nodiscard]] double contentHeight() const override { return rows().size() * kRowHeight; }
  [[nodiscard]] QList<QRectF> textBoxesFor(TextRange range) const override {
    QList<QRectF> boxes;
    const QList<Row> all = rows();
    for (qsizetype r = 0; r < all.size(); ++r) {
      const qsizetype s = std::max(range.start, all[r].start);
      const qsizetype e = std::min(range.end, all[r].end);
      // Rows the range merely touches give no box, so a range over just a newline, or an empty
      // range, returns an empty list.
      if (s >= e) continue;
      boxes.append(QRectF((s - all[r].start) * kCharWidth, r * kRowHeight, (e - s) * kCharWidth, kRowHeight));
    }
    return boxes;
  }

  [[nodiscard]] double scrollOffset() const override { return m_scroll; }
  // Seven rows are 140 px, which in the 100 px viewport leaves 40 to scroll; text shorter than the
  // viewport gives 0, so jumpTo stays at the top.
  [[nodiscard]] double maxScrollOffset() const override { return std::max(0.0, contentHeight() - m_viewport); }
  [[nodiscard]] double viewportHeight() const override { return m_viewport; }
  void jumpTo(double offset) override { m_scroll = std::clamp(offset, 0.0, maxScrollOffset()); }
  void revealPosition(TextPosition p) override { revealed.append(p); }

  [[nodiscard]] bool toolbarShown() const override { return m_toolbar; }
  bool showToolbar() override {
    // Showing a toolbar that is already up is refused and not counted, so toolbarShows counts
    // changes from hidden to shown.
    if (m_toolbar) return false;
    m_toolbar = true;
    ++toolbarShows;
    return true;
  }
  void hideToolbar(bool hideHandles = true) override {
    m_toolbar = false;
    handlesHidden = hideHandles;
  }
  void requestKeyboard() override { ++keyboardRequests; }

  EditorTextValue m_value;
  int m_columns;
  bool m_readOnly = false;
  bool m_focus = true;
  // When false, caretRectFor and rowRectAt return nullopt; the other geometry queries still
  // answer.
  bool m_laidOut = true;
  bool m_toolbar = false;
  double m_scroll = 0;
  double m_viewport = 100;
  QList<SelectionCause> causes;
  QList<TextPosition> revealed;
  int toolbarShows = 0;
  int keyboardRequests = 0;
  bool handlesHidden = false;
};

// The system clipboard as a variable.
class MemoryClipboard : public PlainClipboard {
public:
  void writeText(const QString &text) override {
    content = text;
    ++writes;
  }
  [[nodiscard]] std::optional<QString> readText() const override { return content; }
  // Stays nullopt until something is written or the test sets it; setting it directly does not
  // count in writes.
  std::optional<QString> content;
  int writes = 0;
};

}  // namespace tuvo::testing
