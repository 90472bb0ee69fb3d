/*
 * Edits lists written with glyphs instead of markdown, and answers questions about them. The line
 * commands first split the selection into lines with their indentation and glyph, then collect
 * edits in offsets of the old text, and applyGlyphEdits() applies these together and carries the
 * selection along. The bullet follows from the indentation, so a change of level may also replace
 * the glyph, while boxes look the same at every level. An invalid selection counts as a caret at
 * the end of the text, except in the two coverage queries, which answer false.
 */
#include "editor/markdown/editing/glyph_lists.h"

#include "editor/markdown/editing/line_ranges.h"

#include <algorithm>

namespace tuvo::markdown {
namespace {

// The deepest level that indenting reaches: a line at level 3 can still move to 4, one with eight
// columns stays.
constexpr int kMaxGlyphLevel = 4;

// One line with its glyph, if it has one. prefix.offset counts from the start of the text, so the
// width is the difference to lineStart; it counts characters, and an odd one is ignored for the
// level (3 gives level 1).
struct GlyphLine {
  qsizetype lineStart = 0;
  GlyphPrefix prefix;
  [[nodiscard]] qsizetype width() const { return prefix.offset - lineStart; }
  [[nodiscard]] int level() const { return static_cast<int>(width() / 2); }
  [[nodiscard]] bool hasGlyph() const { return !prefix.glyph.isEmpty(); }
  [[nodiscard]] bool isBox() const { return prefix.glyph.startsWith(u'☐') || prefix.glyph.startsWith(u'☑'); }
  [[nodiscard]] bool isKind(NoteLineStyle kind) const {
    return kind == NoteLineStyle::Checklist ? isBox() : isBulletGlyph(prefix.glyph);
  }
};

EditorSelection selectionOrEnd(const EditorTextValue &value) {
  return value.selection.isValid() ? value.selection : EditorSelection::caret(value.text.size());
}

QList<GlyphLine> glyphLines(const QString &text, const EditorSelection &selection) {
  QList<GlyphLine> out;
  for (qsizetype start : lineStartsOfRange(text, selection.start(), selection.end()))
    out.append({start, bulletGlyphForIndent(text, start)});
  return out;
}

EditorTextValue applyGlyphEdits(const EditorTextValue &value, QList<TextEdit> edits) {
  if (edits.isEmpty()) return value;
  // The sort must be stable. Indenting "• x" makes an insertion at 0 and a glyph replacement from
  // 0 to 2; the indentation has to stay first to give "  ◦ x".
  std::stable_sort(edits.begin(), edits.end(), [](const TextEdit &a, const TextEdit &b) { return a.start < b.start; });
  EditorTextValue out;
  out.text = OffsetMap::apply(value.text, edits).text();
  out.selection = selectionOrEnd(value);
  out.selection.base = mapThroughGlyphEdits(out.selection.base, edits);
  out.selection.extent = mapThroughGlyphEdits(out.selection.extent, edits);
  return out;
}

}  // namespace

QString bulletGlyphOfLevel(int level) {
  static const char16_t kGlyphs[] = {u'•', u'◦', u'▪'};
  return QString(QChar(kGlyphs[std::max(level, 0) % 3])) + u' ';
}

bool isBulletGlyph(QStringView glyphPrefix) {
  return glyphPrefix == u"• " || glyphPrefix == u"◦ " || glyphPrefix == u"▪ ";
}

// Boxes and lines without a glyph are left alone, since only the three bullets pass the first
// test.
void bulletGlyphFix(QList<TextEdit> &edits, const GlyphPrefix &prefix, int level) {
  const QString wanted = bulletGlyphOfLevel(level);
  if (isBulletGlyph(prefix.glyph) && prefix.glyph != wanted)
    edits.append({prefix.offset, prefix.offset + prefix.glyph.size(), wanted});
}

// An offset touched by an edit goes behind its replacement, any other shifts by the growth of the
// edits before it. With {0, 0, "  "} and {5, 7, "▪ "}, 3 becomes 5, and 6 becomes 5 + 2 + 2 = 9.
// The first edit touched decides, so a caret at 0 before "• x" lands behind the new indentation
// but still before the bullet.
qsizetype mapThroughGlyphEdits(qsizetype offset, const QList<TextEdit> &edits) {
  qsizetype delta = 0;
  for (const TextEdit &e : edits) {
    if (offset < e.start) break;
    if (offset <= e.end) return e.start + delta + e.text.size();
    delta += e.text.size() - (e.end - e.start);
  }
  return offset + delta;
}

EditorTextValue toggleChecklist(const EditorTextValue &value, NoteLineStyle kind) {
  const QList<GlyphLine> lines = glyphLines(value.text, selectionOrEnd(value));
  // Glyphs are removed only if every line has the wanted kind; one plain line or one of the other
  // kind makes the command add them everywhere.
  const bool removing = std::all_of(lines.begin(), lines.end(), [kind](const GlyphLine &l) { return l.isKind(kind); });
  QList<TextEdit> edits;
  for (const GlyphLine &line : lines) {
    QString target;
    if (!removing) target = kind == NoteLineStyle::Checklist ? QStringLiteral("☐ ") : bulletGlyphOfLevel(line.level());
    // A line that already fits needs no edit. When boxes are added, "☑ " differs from the target
    // "☐ " and so loses its tick.
    if (line.prefix.glyph == target) continue;
    edits.append({line.prefix.offset, line.prefix.offset + line.prefix.glyph.size(), target});
  }
  return applyGlyphEdits(value, edits);
}

bool allLinesHaveGlyph(const EditorTextValue &value, NoteLineStyle kind) {
  if (!value.selection.isValid()) return false;
  const QList<GlyphLine> lines = glyphLines(value.text, value.selection);
  return std::all_of(lines.begin(), lines.end(), [kind](const GlyphLine &l) { return l.isKind(kind); });
}

EditorTextValue indentGlyphLines(const EditorTextValue &value, bool outdent) {
  QList<TextEdit> edits;
  for (const GlyphLine &line : glyphLines(value.text, selectionOrEnd(value))) {
    if (!line.hasGlyph()) continue;
    int level = line.level();
    if (!outdent) {
      if (level >= kMaxGlyphLevel) continue;
      edits.append({line.lineStart, line.lineStart, QStringLiteral("  ")});
      ++level;
    } else {
      if (line.width() == 0) continue;
      // The cut is taken directly before the glyph and never exceeds the indentation: " • x" loses
      // its single space.
      const qsizetype cut = std::min<qsizetype>(2, line.width());
      edits.append({line.prefix.offset - cut, line.prefix.offset, QString()});
      // The level is that of the line after the cut, with 0 as the floor for a line indented by
      // one character.
      level = std::max(level - 1, 0);
    }
    if (!line.isBox()) bulletGlyphFix(edits, line.prefix, level);
  }
  return applyGlyphEdits(value, edits);
}

bool canIndentGlyphLines(const EditorTextValue &value, bool outdent) {
  const QList<GlyphLine> lines = glyphLines(value.text, selectionOrEnd(value));
  // These conditions must match the skips in indentGlyphLines(), so that true means at least one
  // line would change.
  return std::any_of(lines.begin(), lines.end(), [outdent](const GlyphLine &l) {
    return l.hasGlyph() && (outdent ? l.width() > 0 : l.level() < kMaxGlyphLevel);
  });
}

bool hasGlyphLines(const EditorTextValue &value) {
  const QList<GlyphLine> lines = glyphLines(value.text, selectionOrEnd(value));
  return std::any_of(lines.begin(), lines.end(), [](const GlyphLine &l) { return l.hasGlyph(); });
}

EditorTextValue toggleBoxGlyphAt(const EditorTextValue &value, qsizetype offset) {
  if (offset < 0 || offset >= value.text.size()) return value;
  const QChar c = value.text[offset];
  if (c != u'☐' && c != u'☑') return value;
  EditorTextValue out = value;
  // One character replaces another, so the selection stays valid without mapping.
  out.text[offset] = c == u'☐' ? u'☑' : u'☐';
  out.composing = {-1, -1};
  return out;
}

QString glyphLineToMarkdown(const QString &line) {
  // The line is analysed on its own, so prefix.offset is also the length of its indentation, which
  // is copied unchanged.
  const GlyphPrefix prefix = bulletGlyphForIndent(line, 0);
  if (prefix.glyph.isEmpty()) return line;
  QString markdown = QStringLiteral("- ");
  if (prefix.glyph.startsWith(u'☐'))
    markdown = QStringLiteral("- [ ] ");
  else if (prefix.glyph.startsWith(u'☑'))
    markdown = QStringLiteral("- [x] ");
  return line.left(prefix.offset) + markdown + line.mid(prefix.offset + prefix.glyph.size());
}

bool formatCoversSelection(const QList<TextRange> &spans, const EditorSelection &selection) {
  if (!selection.isValid()) return false;
  if (selection.isCollapsed()) {
    const qsizetype c = selection.extent;
    // The start is excluded and the end included: for a span from 0 to 3, carets 1 to 3 count and
    // 0 does not.
    return std::any_of(spans.begin(), spans.end(), [c](const TextRange &s) { return s.start < c && c <= s.end; });
  }
  // cursor marks how far coverage reaches without a gap, which requires spans ordered by start.
  // For 0 to 6, the spans 0 to 3 and 3 to 6 move it to 3 and then succeed; with 0 to 2 and 3 to 6
  // it stops at 2, and the next start, 3, reveals the gap.
  qsizetype cursor = selection.start();
  const qsizetype end = selection.end();
  for (const TextRange &s : spans) {
    if (s.end <= cursor) continue;
    if (s.start > cursor) return false;
    if (s.end >= end) return true;
    cursor = s.end;
  }
  return false;
}

}  // namespace tuvo::markdown
