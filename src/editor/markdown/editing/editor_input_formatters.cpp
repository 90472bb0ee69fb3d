/*
 * Closes a day of edits with a dated line at the end of the text. apply compares the clock's time
 * with that of the previous call, and when the day differs or a divider is pending it appends the
 * line through applyDividerLine. Calls depend on each other through lastEditTime and
 * pendingDivider, so their order matters.
 */
#include "editor/markdown/editing/editor_input_formatters.h"

#include "core/regex/regex.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "core/time/zones.h"

namespace tuvo::markdown {
namespace {

const Regex &dividerPattern() {
  // The middle takes any text, so a divider with another date matches too.
  static const Regex kPattern(u"^// ─+ .+ ─+$");
  return kPattern;
}

}  // namespace

QString dividerLineFor(Instant at, const QTimeZone &zone) {
  static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QDate date = zones::dateAt(at, zone);
  const QTime time = zones::timeAt(at, zone);
  return QStringLiteral("// ─ %1 %2 · %3:%4 ─")
      .arg(date.day())
      .arg(QLatin1String(kMonths[std::clamp(date.month(), 1, 12) - 1]))
      .arg(time.hour(), 2, 10, QChar(u'0'))
      .arg(time.minute(), 2, 10, QChar(u'0'));
}

QString applyDividerLine(const QString &text, const QString &divider) {
  if (text::isBlank(text) || !dividerPattern().test(divider)) return text;
  const QList<QStringView> lines = QStringView(text).split(u'\n');
  // Goes back to the last line that is not blank; if that is a divider, no second one is added.
  for (qsizetype i = lines.size() - 1; i >= 0; --i) {
    if (text::isBlank(lines[i])) continue;
    if (dividerPattern().test(lines[i])) return text.endsWith(u'\n') ? text : text + u'\n';
    break;
  }
  QString out = text;
  while (out.endsWith(u'\n')) out.chop(1);
  return out + QStringLiteral("\n\n") + text::trim(divider) + u'\n';
}

EditorInputFormatters::EditorInputFormatters(const Clock &clock, std::function<QTimeZone()> zone)
    : m_clock(clock), m_zone(std::move(zone)) {}

EditorTextValue EditorInputFormatters::apply(const EditorTextValue &value) {
  const Instant now = m_clock.now();
  const std::optional<Instant> previous = lastEditTime;
  // Stored on every call, even one that returns the value unchanged.
  lastEditTime = now;
  if (!datedDividers) {
    pendingDivider.reset();
    return value;
  }
  const QTimeZone zone = m_zone ? m_zone() : QTimeZone::systemTimeZone();
  // Without an earlier edit there is no day to close with a divider.
  const bool sameDay = !previous || zones::dateAt(*previous, zone) == zones::dateAt(now, zone);
  if (!pendingDivider && sameDay) return value;
  const EditorSelection &sel = value.selection;
  // Returns before the reset below, so a pending divider waits for a caret at the end.
  if (!sel.isValid() || !sel.isCollapsed() || sel.base != value.text.size()) return value;
  // Without a pending divider the day has changed, which implies that previous is set.
  const QString divider = pendingDivider ? *pendingDivider : dividerLineFor(*previous, zone);
  pendingDivider.reset();
  const QString text = applyDividerLine(value.text, divider);
  if (text == value.text) return value;
  return EditorTextValue::withCaret(text, text.size());
}

}  // namespace tuvo::markdown
