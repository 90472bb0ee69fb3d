#include "model/voice_note_text.h"

#include "core/regex/regex.h"
#include "core/text/formatters.h"
#include "core/text/text.h"
#include "model/note_search.h"

#include <span>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

constexpr qsizetype kMaxTitle = 180;
constexpr qsizetype kMaxContextTitle = 200;

// The recap answer's own tags: a note line that starts like one must not read as one.
bool isRecapTag(const QString &word) {
  static const QStringList tags{u"TITLE"_s, u"HIGHLIGHT"_s, u"QUOTE"_s, u"TOPIC"_s, u"MOMENT"_s, u"LINE"_s, u"NEXT"_s};
  return tags.contains(word.toUpper());
}

QString cleanContextLine(const QString &line) {
  static const Regex kControls(u"[\\u0000-\\u001f\\u007f-\\u009f\\u200b-\\u200f\\u202a-\\u202e\\u2066-\\u2069]"_s,
                               Regex::Global);
  static const Regex kSpaces(u"\\s+"_s, Regex::Global);
  static const Regex kBullet(u"^(?:[-*\u2022]|\\d+[.)])\\s*"_s);
  static const Regex kTagged(u"^([A-Za-z]+)\\s*:\\s*(.*)$"_s);
  QString probe = kControls.replace(line, u" ");
  probe.remove(u"**"_s);
  probe = text::trim(kSpaces.replace(probe, u" "));
  probe = kBullet.replace(probe, u"");
  const RegexMatch m = kTagged.match(probe);
  if (!m.hasMatch() || !isRecapTag(m.captured(1))) return line;
  return m.captured(1) + u" - "_s + m.captured(2);
}

// Whether the segments name two speakers or more, read only as far as the second.
bool namesTwoSpeakers(const Transcript &t) {
  std::optional<qint64> first;
  for (const auto &s : t.segments) {
    if (!s.sp) continue;
    if (!first) first = s.sp;
    else if (*s.sp != *first) return true;
  }
  return false;
}

// Gives the lines in order to `take` until it returns false: most of a long transcript lies
// past the budget and is never put together.
template <typename Take>
void forEachLine(const VoiceAttachment &voice, Take take) {
  using std::chrono::milliseconds;
  if (voice.summary) {
    if (!take(milliseconds(0), u"Summary: "_s + voice.summary->title)) return;
    for (const auto &p : voice.summary->points)
      if (!take(milliseconds(0), u"- "_s + p)) return;
    if (!take(milliseconds(0), u"Transcript:"_s)) return;
  }
  if (!voice.transcript) return;
  const Transcript &t = *voice.transcript;
  const bool labelled = namesTwoSpeakers(t);
  for (qsizetype start = 0; start < t.segments.size();) {
    const qsizetype end = transcriptParagraphEnd(t.segments, start);
    const std::span<const TranscriptSegment> paragraph(t.segments.constData() + start, size_t(end - start));
    start = end;
    const auto &first = paragraph.front();
    QString label;
    if (labelled) {
      // A paragraph whose first segment names no speaker counts as the first speaker's.
      const qint64 n = first.sp.value_or(0);
      const QString name = text::trim(t.speakers.value(n));
      label = (name.isEmpty() ? u"Speaker "_s + QString::number(n + 1) : name) + u": "_s;
    }
    const milliseconds at(first.s);
    const QString time = formatDuration(at);
    qsizetype size = time.size() + 3 + label.size() + qsizetype(paragraph.size());
    for (const auto &s : paragraph) size += s.t.size();
    QString line;
    line.reserve(size);
    line += u'[';
    line += time;
    line += u"] ";
    line += label;
    for (const auto &s : paragraph) {
      if (&s != &first) line += u' ';
      line += s.t;
    }
    if (!take(at, line)) return;
  }
}

}  // namespace

VoiceNoteText voiceNoteText(const Note &note, const Attachment &attachment, const ContextBudget &budget) {
  VoiceNoteText out;
  const VoiceAttachment *voice = attachment.voice();
  if (!voice || budget.partChars <= 0) return out;
  const qsizetype byChars = (budget.maxChars + budget.partChars - 1) / budget.partChars;
  const qsizetype allowed = std::min(budget.maxParts, std::max<qsizetype>(byChars, 0));
  QStringList parts;
  QString buffer;
  qsizetype used = 0;
  forEachLine(*voice, [&](std::chrono::milliseconds at, const QString &line) {
    const QStringView s = text::cutUnits(line, budget.partChars);
    if (!buffer.isEmpty() && buffer.size() + s.size() + 1 > budget.partChars) {
      parts.append(buffer);
      buffer.clear();
    }
    if (parts.size() >= allowed) {
      out.cutAt = at;
      return false;
    }
    used += s.size() + (buffer.isEmpty() ? 0 : 1);
    if (used > budget.maxChars) {
      out.cutAt = at;
      return false;
    }
    if (!buffer.isEmpty()) buffer.append(u'\n');
    buffer.append(s);
    return true;
  });
  if (!buffer.isEmpty()) parts.append(buffer);

  QString title;
  if (voice->summary) title = text::trim(voice->summary->title);
  if (title.isEmpty()) title = note.displayTitle();
  title = text::cutUnits(title, kMaxTitle).toString();
  const qsizetype n = parts.size();
  for (qsizetype k = 0; k < n; ++k) {
    const QString partTitle =
        n == 1 ? title : title + u" (part "_s + QString::number(k + 1) + u" of "_s + QString::number(n) + u")"_s;
    out.documents.append(ContextNote{note->id, partTitle, parts[k], note->updatedAt});
  }
  return out;
}

ContextNote ContextNote::fromNote(const Note &note) {
  return {note->id, note.displayTitle(), noteSearchLines(note), note->updatedAt};
}

ContextNote ContextNote::create(const QString &id, const QString &title, const QString &text, Instant updatedAt) {
  QString oneLine = cleanContextText(title);
  oneLine.replace(u'\n', u' ');
  return {id, clipTitle(oneLine), cleanContextText(text), updatedAt};
}

QString cleanContextText(const QString &text) {
  QStringList lines = text.split(u'\n');
  for (QString &line : lines) line = cleanContextLine(line);
  return lines.join(u'\n');
}

QString clipTitle(const QString &title) {
  return title.size() > kMaxContextTitle ? clipAtLineEnd(title, kMaxContextTitle) : title;
}

QString clipAtLineEnd(const QString &text, qsizetype n) {
  // A text that fits keeps its last line.
  if (text.size() <= n) return text;
  if (n < 0) n = 0;
  QString cut = text.left(n);
  const qsizetype lineEnd = cut.lastIndexOf(u'\n');
  if (lineEnd > 0) return cut.left(lineEnd);
  if (!cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);
  return cut;
}

}  // namespace tuvo
