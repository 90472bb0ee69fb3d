/*
 * Names the text formats, and reads, writes and tidies the spans that carry them. Spans from JSON
 * are checked and clamped one by one, then normalized as a list, which leaves them sorted, inside
 * the text, and without two spans of one format that touch or overlap. Spans of different formats
 * may still overlap.
 */
#include "model/format_span.h"

#include <array>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Indexed by the enum's value in both directions, so the order here must be that of NoteFormat.
constexpr std::array<QStringView, kNoteFormatCount> kFormatNames{u"bold", u"italic", u"heading", u"subtitle"};

}  // namespace

QString noteFormatName(NoteFormat format) {
  return kFormatNames[size_t(format)].toString();
}
QString noteFormatText(NoteFormat format) {
  return u"NoteFormat."_s + noteFormatName(format);
}

std::optional<NoteFormat> noteFormatFromName(QStringView name) {
  for (size_t i = 0; i < kFormatNames.size(); ++i) {
    if (name == kFormatNames[i]) return static_cast<NoteFormat>(i);
  }
  return std::nullopt;
}

json::Object FormatSpan::toJson() const {
  return json::Object{{u"start"_s, qint64(start)}, {u"end"_s, qint64(end)}, {u"format"_s, noteFormatName(format)}};
}

std::optional<FormatSpan> FormatSpan::fromJson(const json::Value &value, qsizetype textLength) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const json::Value s = o.value(u"start");
  const json::Value e = o.value(u"end");
  const json::Value f = o.value(u"format");
  if (!s.isInt() || !e.isInt() || !f.isString()) return std::nullopt;
  const auto format = noteFormatFromName(f.stringView());
  if (!format) return std::nullopt;
  // A negative length becomes 0, because std::clamp is undefined when its upper bound is below its
  // lower one.
  const qint64 length = std::max<qint64>(textLength, 0);
  const qint64 start = std::clamp<qint64>(s.toInt(), 0, length);
  const qint64 end = std::clamp<qint64>(e.toInt(), 0, length);
  // With a text of 10 units, 8 to 20 is cut to 8 to 10 and kept, while 12 to 20 collapses to 10 to
  // 10 and is dropped.
  if (start >= end) return std::nullopt;
  return FormatSpan{qsizetype(start), qsizetype(end), *format};
}

QList<FormatSpan> FormatSpan::listFromJson(const json::Value &value, qsizetype textLength) {
  if (!value.isArray()) return {};
  QList<FormatSpan> spans;
  for (const auto &item : value.toArray()) {
    // One malformed item is skipped without losing the rest.
    if (auto s = fromJson(item, textLength)) spans.append(*s);
  }
  return normalizeFormatSpans(spans, textLength);
}

QList<FormatSpan> normalizeFormatSpans(const QList<FormatSpan> &spans, qsizetype textLength) {
  const qsizetype length = std::max<qsizetype>(textLength, 0);
  std::array<QList<FormatSpan>, 4> buckets;
  for (const auto &s : spans) {
    const qsizetype start = std::clamp<qsizetype>(s.start, 0, length);
    const qsizetype end = std::clamp<qsizetype>(s.end, 0, length);
    if (start >= end) continue;
    buckets[size_t(s.format)].append(FormatSpan{start, end, s.format});
  }
  QList<FormatSpan> out;
  for (auto &bucket : buckets) {
    // Sorted by start, a span can only join the last one written, so a single pass merges them.
    std::sort(bucket.begin(), bucket.end(), [](const FormatSpan &a, const FormatSpan &b) {
      return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    for (const auto &s : bucket) {
      // Touching counts: 0 to 3 and 3 to 5 become 0 to 5. The format test keeps the first span of
      // a bucket from joining the last of the bucket before it, and the max keeps 0 to 9 whole
      // when 2 to 4 follows.
      if (!out.isEmpty() && out.last().format == s.format && out.last().end >= s.start)
        out.last().end = std::max(out.last().end, s.end);
      else
        out.append(s);
    }
  }
  // Merging went format by format, so the list is put back into text order. Spans of one format
  // now have distinct starts, so no two compare equal and the order is fully determined.
  std::sort(out.begin(), out.end(), [](const FormatSpan &a, const FormatSpan &b) {
    if (a.start != b.start) return a.start < b.start;
    if (a.end != b.end) return a.end < b.end;
    return int(a.format) < int(b.format);
  });
  return out;
}

}  // namespace tuvo
