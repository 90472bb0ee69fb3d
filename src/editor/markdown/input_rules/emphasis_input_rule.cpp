/*
 * Keeps emphasis markers around the right characters while a person types or deletes.
 * emphasisTypingRule checks that the parse fits the old text, then hands insertions to
 * emphasisInsertRule and itself handles the deletion of an emphasised text's whole content. The
 * EmphasisMarker lives across calls: it holds either a format waiting for its first word, or the
 * place of closing markers that a blank has just passed, so that the next word can be drawn inside
 * them. Its offsets fit one text only, so most other changes reset it.
 */
#include "editor/markdown/input_rules/emphasis_input_rule.h"

#include "core/text/text.h"
#include "editor/markdown/input_rules/block_input_rules.h"
#include "editor/markdown/markdown_spans.h"

namespace tuvo::markdown {
namespace {

// An empty text does not count, and neither does one with a line break, which ends the line rather
// than separating words.
bool isInlineWhitespace(QStringView t) {
  return !t.isEmpty() && text::isBlank(t) && !t.contains(u'\n');
}

bool isMarkerRun(QStringView t) {
  return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c == u'*' || c == u'_' || c == u'~'; });
}

// 0 marks a style whose closing syntax the caret does not skip.
int closingLength(MarkdownStyle style) {
  switch (style) {
    case MarkdownStyle::Strong:
    case MarkdownStyle::Strikethrough:
      return 2;
    case MarkdownStyle::Emphasis:
      return 1;
    default:
      return 0;
  }
}

EditorTextValue withInsert(const QString &text, qsizetype at, const QString &what, qsizetype caret) {
  QString out = text;
  out.insert(at, what);
  return EditorTextValue::withCaret(std::move(out), caret);
}

// A link's visible text is only part of what the person typed: removing the whole owner
// there would silently delete the address too, so links and images keep their syntax.
bool ownsMarkersOnly(const QString &text, const MarkdownConceal &conceal) {
  const QStringView owner = QStringView(text).mid(conceal.ownerStart, conceal.ownerEnd - conceal.ownerStart);
  return !owner.startsWith(u'[') && !owner.startsWith(u"![");
}

}  // namespace

// Passes repeat until none moves the offset, because an inner span can come after its outer one.
// In "**a *b***" from 6, the first pass skips the emphasis to 7 and only the second finds the
// strong span's markers there and reaches 9. The offset only grows, so the loop ends.
qsizetype skipClosingMarkers(const ParsedNote &parse, qsizetype offset) {
  bool moved = true;
  while (moved) {
    moved = false;
    const auto &spans = parse.spans().spans;
    for (auto it = spans.firstReaching(offset); it != spans.cend(); ++it) {
      const MarkdownSpan span = *it;
      if (span.start >= offset) break;
      const int m = closingLength(span.style);
      if (m > 0 && offset < span.end && span.end - m == offset) {
        offset = span.end;
        moved = true;
      }
    }
  }
  return offset;
}

std::optional<EditorTextValue> emphasisInsertRule(const QString &text, qsizetype at, const QString &inserted,
                                                  const ParsedNote &parse, EmphasisMarker &marker) {
  const QString &t = inserted;
  // A word typed right after the blank that left the emphasis. The offsets were recorded for an
  // earlier text, so they are checked against this one before use.
  if (marker.closeStart && marker.closeEnd && marker.resumeAt == at && !text::isBlank(t) &&
      !text::isWhiteSpace(t[0].unicode()) && at >= *marker.closeEnd && *marker.closeStart >= 0 &&
      *marker.closeStart <= *marker.closeEnd && *marker.closeEnd <= text.size()) {
    const qsizetype closeStart = *marker.closeStart;
    const qsizetype closeEnd = *marker.closeEnd;
    const QString markers = text.mid(closeStart, closeEnd - closeStart);
    // The recorded place must still hold markers; otherwise the typed text is treated like any
    // other.
    if (isMarkerRun(markers)) {
      const QString gap = text.mid(closeEnd, at - closeEnd);
      marker.reset();
      QString out = text;
      // Moves the closing markers behind the new word: "**ab** " with "c" typed at 7 becomes "**ab
      // c**", the caret at 6, still inside.
      out.replace(closeStart, at - closeStart, gap + t + markers);
      return EditorTextValue::withCaret(std::move(out), closeStart + gap.size() + t.size());
    }
  }
  if (!marker.isPendingAt(at)) {
    // What is typed first: only a break or a blank goes behind closing markers, and finding
    // them reads the spans before the caret.
    if (QStringView(t) != u"\n" && !isInlineWhitespace(t)) return std::nullopt;
    const qsizetype f = skipClosingMarkers(parse, at);
    if (at >= f) return std::nullopt;
    marker.reset();
    if (QStringView(t) == u"\n") {
      const EditorTextValue base = EditorTextValue::withCaret(text, f);
      // Treats Enter as if pressed behind the markers, so the emphasis is not torn apart and a
      // list item still continues. The changed range is known, so it is passed along.
      const EditorTextValue next = withInsert(text, f, t, f + 1);
      return listContinuationRule(base, next, ProposedEdit(base.text, next.text, ChangedRange{f, f, f + 1}))
          .value_or(next);
    }
    // A blank before closing markers would keep them from closing, so it goes behind them. Their
    // place is kept in case another word follows.
    marker.closeStart = at;
    marker.closeEnd = f;
    marker.resumeAt = f + t.size();
    return withInsert(text, f, t, f + t.size());
  }
  if (isInlineWhitespace(t)) {
    // A leading blank stays outside the emphasis; the waiting format moves on with the caret.
    marker.position = at + t.size();
    return withInsert(text, at, t, at + t.size());
  }
  qsizetype wordEnd = t.size();
  while (wordEnd > 0 && text::isWhiteSpace(t[wordEnd - 1].unicode())) --wordEnd;
  if (wordEnd == 0) {
    // Only white space with a line break: nothing to wrap, and empty markers would stay behind.
    marker.reset();
    return std::nullopt;
  }
  const QString strongMarks = marker.bold ? QStringLiteral("**") : QString();
  const QString emphasisMark = marker.italic ? QStringLiteral("*") : QString();
  const QString open = strongMarks + emphasisMark;
  // Mirrors the opening order, so that bold and italic nest properly as "***word***".
  const QString close = emphasisMark + strongMarks;
  const QString word = t.left(wordEnd);
  const QString trailing = t.mid(wordEnd);
  marker.reset();
  // The caret goes between word and closing markers, so that further typing stays emphasised: a
  // bold "a" at 0 gives "**a**" with the caret at 3.
  const qsizetype d = at + open.size() + word.size();
  if (trailing.isEmpty()) return withInsert(text, at, open + word + close, d);
  // With a trailing blank the caret ends up outside. For a bold "a " the record is 3, 5 and 6,
  // from which the next word can pull the markers along.
  marker.closeStart = d;
  marker.closeEnd = d + close.size();
  marker.resumeAt = d + close.size() + trailing.size();
  return withInsert(text, at, open + word + close + trailing, *marker.resumeAt);
}

std::optional<EditorTextValue> emphasisTypingRule(const EditorTextValue &oldValue, const EditorTextValue &newValue,
                                                  const ParsedNote &oldParse, EmphasisMarker &marker) {
  return emphasisTypingRule(oldValue, newValue, oldParse, marker, ProposedEdit(oldValue.text, newValue.text));
}

std::optional<EditorTextValue> emphasisTypingRule(const EditorTextValue &oldValue, const EditorTextValue &newValue,
                                                  const ParsedNote &oldParse, EmphasisMarker &marker,
                                                  const ProposedEdit &edit) {
  // The parse's offsets mean something only in the text it was made from. The test for shared data
  // comes first, as it spares comparing the whole text.
  if (!oldValue.selection.isValid() ||
      !(oldParse.text().isSharedWith(oldValue.text) || oldParse.text() == oldValue.text)) {
    marker.reset();
    return std::nullopt;
  }
  // The marker is left untouched during composition, so a waiting format survives until the text
  // is committed.
  if (newValue.hasComposing()) return std::nullopt;
  const QString &older = oldValue.text;
  const QString &newer = newValue.text;
  if (oldValue.selection.isCollapsed() && newer.size() > older.size()) {
    const qsizetype a = oldValue.selection.base;
    if (const std::optional<QString> typed = edit.insertionAt(a)) {
      auto result = emphasisInsertRule(older, a, *typed, oldParse, marker);
      if (!result) marker.reset();
      return result;
    }
  }
  if (newer.size() < older.size()) {
    // The longest common prefix, then whether the rest is the old text's after the removal.
    const qsizetype j = edit.range().start;
    const qsizetype g = j + older.size() - newer.size();
    if (edit.removes(j, g)) {
      for (const MarkdownConceal &c : oldParse.conceals()) {
        // The deletion took exactly the content between the markers, so these go too: removing the
        // "a" of "**a**" (2 to 3) removes 0 to 5, where "****" would otherwise stay behind.
        if (c.reveal == MarkdownReveal::Edges && c.contentStart == j && c.contentEnd == g && c.ownerStart < j &&
            c.ownerEnd >= g && ownsMarkersOnly(older, c)) {
          marker.reset();
          QString out = older;
          out.remove(c.ownerStart, c.ownerEnd - c.ownerStart);
          return EditorTextValue::withCaret(std::move(out), c.ownerStart);
        }
      }
    }
  }
  // Any other change, such as replacing a selection, drops the waiting format and the recorded
  // place.
  marker.reset();
  return std::nullopt;
}

}  // namespace tuvo::markdown
