#include "model/voice_note_text.h"

#include "core/regex/regex.h"
#include "core/text/formatters.h"
#include "core/text/text.h"
#include "model/note_search.h"

#include <algorithm>
#include <array>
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

// Whether a line could read as a tag line: a tag is four ASCII letters or more before the
// line's first colon, and nothing the cleaning does adds or takes away a colon or a letter.
bool mayBeTagged(QStringView line) {
  int letters = 0;
  for (const QChar c : line) {
    if (c == u':') return letters >= 4;
    const char16_t u = c.unicode();
    if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) ++letters;
  }
  return false;
}

QString cleanContextLine(const QString &line) {
  if (!mayBeTagged(line)) return line;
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

// A line as what it is made of: the head, then the words joined by spaces. It is written straight
// into the document it joins: a transcript's segments lie all over memory, and are read once.
struct VoiceLine {
  std::chrono::milliseconds at{0};
  std::array<QStringView, 4> head{};
  std::span<const TranscriptSegment> words{};
  // Where the transcript's segments end: those after the words are asked for on the way.
  const TranscriptSegment *segmentsEnd = nullptr;

  [[nodiscard]] qsizetype size() const {
    qsizetype n = words.empty() ? 0 : qsizetype(words.size()) - 1;
    for (const QStringView text : head) n += text.size();
    for (const TranscriptSegment &s : words) n += s.t.size();
    return n;
  }
  void appendTo(QString &out) const {
    const qsizetype from = out.size();
    out.resize(from + size());
    char16_t *to = reinterpret_cast<char16_t *>(out.data()) + from;
    const auto put = [&to](QStringView text) { to = std::copy_n(text.utf16(), text.size(), to); };
    for (const QStringView text : head) put(text);
    constexpr size_t kAhead = 4;
    for (size_t i = 0; i < words.size(); ++i) {
      if (const TranscriptSegment *ahead = words.data() + i + kAhead; ahead < segmentsEnd) {
        const char *text = reinterpret_cast<const char *>(ahead->t.constData());
        for (qsizetype at = 0; at < ahead->t.size() * 2; at += 64) __builtin_prefetch(text + at);
      }
      if (i > 0) *to++ = u' ';
      put(words[i].t);
    }
  }
  [[nodiscard]] QString toString() const {
    QString out;
    appendTo(out);
    return out;
  }
};

// At least as many characters as all the lines hold, so that a document's memory is taken once
// and a short recording takes no more than it needs. The texts of the segments that the first
// `wanted` characters take are asked for on the way: they lie all over memory, and each would
// otherwise be waited for in turn.
qsizetype linesBound(const VoiceAttachment &voice, bool labelled, qsizetype wanted) {
  qsizetype n = 0;
  if (voice.summary) {
    n += 9 + voice.summary->title.size() + 1 + 12;  // with "Transcript:" and the line breaks
    for (const auto &p : voice.summary->points) n += 3 + p.size();
  }
  if (!voice.transcript) return n;
  qsizetype label = 0;
  if (labelled) {
    label = 32;  // "Speaker " with the most digits, and ": "
    for (const QString &name : voice.transcript->speakers) label = std::max(label, name.size() + 2);
  }
  for (const TranscriptSegment &s : voice.transcript->segments) {
    if (n < wanted) {
      const char *text = reinterpret_cast<const char *>(s.t.constData());
      for (qsizetype at = 0; at < s.t.size() * 2; at += 64) __builtin_prefetch(text + at);
    }
    n += s.t.size() + 1 + 24 + label;
  }
  return n;
}

// Gives the lines in order to `take` until it returns false: most of a long transcript lies
// past the budget and is never put together.
template <typename Take>
void forEachLine(const VoiceAttachment &voice, bool labelled, Take take) {
  using std::chrono::milliseconds;
  if (voice.summary) {
    if (!take(VoiceLine{milliseconds(0), {u"Summary: ", voice.summary->title}})) return;
    for (const auto &p : voice.summary->points)
      if (!take(VoiceLine{milliseconds(0), {u"- ", p}})) return;
    if (!take(VoiceLine{milliseconds(0), {u"Transcript:"}})) return;
  }
  if (!voice.transcript) return;
  const Transcript &t = *voice.transcript;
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
    if (!take(VoiceLine{at, {u"[", time, u"] ", label}, paragraph, t.segments.constData() + t.segments.size()}))
      return;
  }
}

}  // namespace

VoiceNoteText voiceNoteText(const Note &note, const Attachment &attachment, const ContextBudget &budget) {
  VoiceNoteText out;
  const VoiceAttachment *voice = attachment.voice();
  if (!voice || budget.partChars <= 0) return out;
  const qsizetype byChars = (budget.maxChars + budget.partChars - 1) / budget.partChars;
  const qsizetype allowed = std::min(budget.maxParts, std::max<qsizetype>(byChars, 0));
  const bool labelled = voice->transcript && namesTwoSpeakers(*voice->transcript);
  const qsizetype bound = linesBound(*voice, labelled, std::min(budget.maxChars, allowed * budget.partChars));
  QStringList parts;
  QString buffer;
  qsizetype used = 0;
  forEachLine(*voice, labelled, [&](const VoiceLine &line) {
    // Only a line longer than a document is put together apart, to be cut.
    QString whole;
    qsizetype size = line.size();
    if (size > budget.partChars) {
      whole = line.toString();
      size = text::cutUnits(whole, budget.partChars).size();
    }
    if (!buffer.isEmpty() && buffer.size() + size + 1 > budget.partChars) {
      parts.append(std::move(buffer));
      buffer = QString();
    }
    if (parts.size() >= allowed) {
      out.cutAt = line.at;
      return false;
    }
    used += size + (buffer.isEmpty() ? 0 : 1);
    if (used > budget.maxChars) {
      out.cutAt = line.at;
      return false;
    }
    if (buffer.isEmpty()) buffer.reserve(std::min({budget.partChars, budget.maxChars, bound}));
    else buffer.append(u'\n');
    if (whole.isNull()) line.appendTo(buffer);
    else buffer.append(QStringView(whole).first(size));
    return true;
  });
  if (!buffer.isEmpty()) parts.append(std::move(buffer));

  QString title;
  if (voice->summary) title = text::trim(voice->summary->title);
  if (title.isEmpty()) title = note.displayTitle();
  if (title.size() > kMaxTitle) title = text::cutUnits(title, kMaxTitle).toString();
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
  // Most texts hold no line that could be a tag line: they are kept as they are.
  bool any = false;
  for (QStringView line : QStringView(text).tokenize(u'\n'))
    if (mayBeTagged(line)) {
      any = true;
      break;
    }
  if (!any) return text;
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
