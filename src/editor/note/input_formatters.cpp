/*
 * Adjusts what is typed into a note: one part sets a dated divider between the text of different
 * days, the other keeps lists going. EditorInputFormatters remembers the time of the last edit,
 * and when text is added at the end on a later day it puts a divider with the previous time before
 * the new text. The list functions keep no state. They compare the value before and after one
 * keystroke and return a replacement, or nothing when the keystroke is not theirs.
 */
#include "editor/note/input_formatters.h"

#include "core/text/text.h"

namespace tuvo {
namespace {

// The first three are the bullets by level, in the order `bulletForLevel` indexes them, so the
// boxes have to stay behind them. Each prefix includes its space.
const QString kItemPrefixes[] = {QStringLiteral("• "), QStringLiteral("◦ "), QStringLiteral("▪ "),
                                 QStringLiteral("☐ "), QStringLiteral("☑ ")};

bool isBox(const QString &prefix) { return prefix.startsWith(u'☐') || prefix.startsWith(u'☑'); }

// Stops at `to` at the latest, so a caret inside the indent is not passed.
qsizetype skipBlanks(const QString &text, qsizetype from, qsizetype to) {
  while (from < to && (text[from] == u' ' || text[from] == u'\t')) ++from;
  return from;
}

bool sameDay(const QDateTime &a, const QDateTime &b) { return a.date() == b.date(); }

}  // namespace

// Gives "// ─ 3 May · 09:07 ─": the day is not padded, hour and minute are, and the year is left
// out. The clamp keeps the month index inside the table even for an invalid date, whose month is
// 0.
QString dividerLine(const QDateTime &local) {
  static const char16_t *const kMonths[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                            u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  const QDate d = local.date();
  const QTime t = local.time();
  return QStringLiteral("// ─ %1 %2 · %3:%4 ─")
      .arg(d.day())
      .arg(QString::fromUtf16(kMonths[std::clamp(d.month(), 1, 12) - 1]))
      .arg(t.hour(), 2, 10, QChar(u'0'))
      .arg(t.minute(), 2, 10, QChar(u'0'));
}

// Blank text and a `divider` that is not a divider line leave the text as it is. Otherwise the
// result ends with a line break, so what is typed next starts on its own line: "a" becomes "a", an
// empty line, the divider and a line break.
QString appendDivider(const QString &text, const QString &divider) {
  if (text::isBlank(text) || !isDividerLine(divider)) return text;
  // The last line with more than white space, read from the end: a long note is not split.
  QStringView last;
  for (qsizetype end = text.size();;) {
    // A start position of -1 would make lastIndexOf search from the end of the text again, so the
    // beginning is handled separately.
    const qsizetype lineBreak = end > 0 ? text.lastIndexOf(u'\n', end - 1) : -1;
    const QStringView line = QStringView(text).sliced(lineBreak + 1, end - lineBreak - 1);
    QStringView trimmedEnd = line;
    while (!trimmedEnd.isEmpty() && text::isWhiteSpace(trimmedEnd.back().unicode())) trimmedEnd.chop(1);
    if (!trimmedEnd.isEmpty()) {
      last = line;
      break;
    }
    if (lineBreak < 0) break;
    end = lineBreak;
  }
  // If the last written line is a divider already, no second one is stacked below it.
  if (!isDividerLine(last)) {
    QString body = text;
    while (body.endsWith(u'\n')) body.chop(1);
    return body + QStringLiteral("\n\n") + text::trim(divider) + u'\n';
  }
  return text.endsWith(u'\n') ? text : text + u'\n';
}

EditorInputFormatters::EditorInputFormatters(bool enabled, Instant lastEditedAt, std::optional<QString> removedDivider,
                                             Now now, InTimeZone inTimeZone)
    : m_enabled(enabled),
      m_lastEdit(lastEditedAt),
      m_removedDivider(std::move(removedDivider)),
      m_now(std::move(now)),
      m_inTimeZone(std::move(inTimeZone)) {}

// Moves the time forward only, so an older time arriving late cannot bring back a day change that
// was already handled.
void EditorInputFormatters::takeLastEditedAt(Instant at) {
  if (at > m_lastEdit) m_lastEdit = at;
}

// Returns the text with its divider, or nothing when none is due. The result can equal `text`,
// which callers have to check. The edit time is taken first, so each call counts as an edit, even
// one away from the end: after it, typing at the end on the same day adds no divider.
std::optional<QString> EditorInputFormatters::dividedPrefix(const QString &text, const std::function<bool()> &atEnd) {
  const Instant previous = m_lastEdit;
  const Instant now = m_now();
  m_lastEdit = now;
  if (!m_enabled) {
    m_removedDivider.reset();
    return std::nullopt;
  }
  // A removed divider is put back even on the same day.
  if (!m_removedDivider && sameDay(m_inTimeZone(previous), m_inTimeZone(now))) return std::nullopt;
  if (!atEnd()) return std::nullopt;  // a removed divider stays pending
  // A new divider carries the time of the previous edit, not of this one: last edited on 3 May at
  // 21:40 and continued on 4 May, it reads 3 May, 21:40.
  const QString divider = m_removedDivider ? *m_removedDivider : dividerLine(m_inTimeZone(previous));
  m_removedDivider.reset();
  return appendDivider(text, divider);
}

EditorTextValue EditorInputFormatters::format(const EditorTextValue &before, const EditorTextValue &proposed) {
  // A change of selection alone is no edit and must not move the edit time.
  if (before.text == proposed.text) return proposed;
  const qsizetype n = before.text.size();
  const auto typedAtEnd = [&] {
    return before.selection.isCollapsed() && before.selection.base == n && proposed.text.size() > n &&
           proposed.text.startsWith(before.text);
  };
  const std::optional<QString> prefix = dividedPrefix(before.text, typedAtEnd);
  if (!prefix || *prefix == before.text) return proposed;
  const qsizetype shift = prefix->size() - n;
  EditorTextValue out = proposed;
  // `typedAtEnd` has made sure that the proposed text begins with the old one, so cutting at `n`
  // leaves just the typed part. Selection and composing range lie behind the inserted divider and
  // move by the same amount.
  out.text = *prefix + proposed.text.sliced(n);
  if (out.selection.isValid()) {
    out.selection.base += shift;
    out.selection.extent += shift;
  }
  if (out.composing.start >= 0 && out.composing.end >= 0) out.composing = out.composing.shiftedBy(shift);
  return out;
}

EditorTextValue EditorInputFormatters::apply(const EditorTextValue &value) {
  // Checked before `dividedPrefix`, so a value with its caret elsewhere leaves the edit time
  // alone.
  if (!value.selection.isCollapsed() || value.selection.base != value.text.size()) return value;
  const std::optional<QString> prefix = dividedPrefix(value.text, [] { return true; });
  if (!prefix || *prefix == value.text) return value;
  return EditorTextValue::withCaret(*prefix, prefix->size());
}

// True when `proposed` is `before` with just `inserted` added at a collapsed caret. The length is
// compared first, which also keeps the slice below within the text.
bool isTypedAtCaret(const EditorTextValue &before, const EditorTextValue &proposed, QStringView inserted,
                    std::optional<ChangedRange> known) {
  if (!before.selection.isValid() || !before.selection.isCollapsed()) return false;
  const qsizetype c = before.selection.base;
  const qsizetype n = before.text.size();
  if (c > n || proposed.text.size() != n + inserted.size()) return false;
  // The typed units first: they tell most keys apart without reading the rest.
  if (QStringView(proposed.text).sliced(c, inserted.size()) != inserted) return false;
  const ChangedRange whole{0, n, proposed.text.size()};
  const ChangedRange &k = known ? *known : whole;
  // The part before the caret must match in place and the part after it shifted by the inserted
  // length. Without a known range the whole text is taken as changed.
  return sameUnits(before.text, proposed.text, k, 0, 0, c) &&
         sameUnits(before.text, proposed.text, k, c, c + inserted.size(), n - c);
}

// Levels repeat after three, so level 3 has the bullet of level 0. The level must not be negative.
QString bulletForLevel(qsizetype level) { return kItemPrefixes[level % 3]; }

std::optional<EditorTextValue> continueGlyphList(const EditorTextValue &before, const EditorTextValue &proposed,
                                                 std::optional<ChangedRange> known) {
  if (!isTypedAtCaret(before, proposed, u"\n", known)) return std::nullopt;
  const QString &text = before.text;
  const qsizetype c = before.selection.base;
  const qsizetype s = upkeep::lineStartBefore(text, c);
  const qsizetype j = skipBlanks(text, s, c);
  const QString *prefix = nullptr;
  for (const QString &p : kItemPrefixes) {
    if (QStringView(text).sliced(j).startsWith(p)) {
      prefix = &p;
      break;
    }
  }
  // With the caret in front of or inside the prefix, the line break stays an ordinary one.
  if (!prefix || c < j + prefix->size()) return std::nullopt;
  const qsizetype lineEnd = upkeep::lineEndAfter(text, c);
  // Reads to the end of the line, not to the caret, so Enter right after the glyph of a filled
  // item still continues the list.
  const QStringView content = QStringView(text).sliced(j + prefix->size(), lineEnd - j - prefix->size());
  const QString indent = text.mid(s, j - s);
  if (!text::isBlank(content)) {
    // A ticked box is continued with an empty one.
    const QString continued = indent + (isBox(*prefix) ? QStringLiteral("☐ ") : *prefix);
    QString next = proposed.text;
    next.insert(c + 1, continued);
    return EditorTextValue::withCaret(next, c + 1 + continued.size());
  }
  // Enter on an empty item starts from the old text, so the line break is dropped and the item
  // moves out one step instead.
  QString next = text;
  if (!indent.isEmpty()) {
    const qsizetype t = std::min<qsizetype>(2, indent.size());
    // The bullet follows the new level: with an indent of 4, two characters go, (4 - 2) / 2 is 1,
    // and "▪" becomes "◦". Boxes keep their glyph.
    const QString replacement = isBox(*prefix) ? *prefix : bulletForLevel((indent.size() - t) / 2);
    // The glyph is replaced before the indent is cut, while `j` still points at it.
    next.replace(j, prefix->size(), replacement);
    next.remove(j - t, t);
    return EditorTextValue::withCaret(next, c - t + (replacement.size() - prefix->size()));
  }
  // Without an indent the item leaves the list: the prefix goes and the line stays.
  next.remove(j, prefix->size());
  return EditorTextValue::withCaret(next, c - prefix->size());
}

std::optional<EditorTextValue> glyphListShortcut(const EditorTextValue &before, const EditorTextValue &proposed,
                                                 std::optional<ChangedRange> known) {
  if (!isTypedAtCaret(before, proposed, u" ", known)) return std::nullopt;
  const QString &text = before.text;
  const qsizetype c = before.selection.base;
  const qsizetype s = upkeep::lineStartBefore(text, c);
  const qsizetype j = skipBlanks(text, s, c);
  // Everything between the indent and the caret, so a dash after other text on the line is not
  // turned into a bullet.
  const QStringView word = QStringView(text).sliced(j, c - j);
  QString glyph;
  if (word == u"-") {
    // Two blanks make a level, and a tab counts as one blank: four spaces before the dash give
    // level 2 and "▪".
    glyph = bulletForLevel((j - s) / 2);
  } else if (word == u"[]" || word == u"[ ]") {
    glyph = QStringLiteral("☐ ");
  } else {
    return std::nullopt;
  }
  // Built from the old text, because the glyph brings its own space and the typed one would double
  // it.
  QString next = text;
  next.replace(j, c - j, glyph);
  return EditorTextValue::withCaret(next, j + glyph.size());
}

}  // namespace tuvo
