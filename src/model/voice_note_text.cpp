#include "model/voice_note_text.h"

#include "core/text/formatters.h"
#include "core/text/text.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

constexpr qsizetype kMaxTitle = 180;

struct TimedLine {
  std::chrono::milliseconds at;
  QString text;
};

QList<TimedLine> linesOf(const VoiceAttachment &voice) {
  using std::chrono::milliseconds;
  QList<TimedLine> lines;
  if (voice.summary) {
    lines.append({milliseconds(0), u"Summary: "_s + voice.summary->title});
    for (const auto &p : voice.summary->points) lines.append({milliseconds(0), u"- "_s + p});
    lines.append({milliseconds(0), u"Transcript:"_s});
  }
  if (!voice.transcript) return lines;
  const Transcript &t = *voice.transcript;
  const bool labelled = t.speakerNumbers().size() >= 2;
  for (const auto &paragraph : groupTranscriptSegments(t.segments)) {
    const auto &first = paragraph.first();
    QString label;
    if (labelled) {
      // A paragraph whose first segment names no speaker counts as the first speaker's.
      const qint64 n = first.sp.value_or(0);
      const QString name = text::trim(t.speakers.value(n));
      label = (name.isEmpty() ? u"Speaker "_s + QString::number(n + 1) : name) + u": "_s;
    }
    QStringList texts;
    for (const auto &s : paragraph) texts.append(s.t);
    const milliseconds at(first.s);
    lines.append({at, u"["_s + formatDuration(at) + u"] "_s + label + texts.join(u' ')});
  }
  return lines;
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
  for (const auto &line : linesOf(*voice)) {
    const QString s = line.text.size() > budget.partChars ? line.text.left(budget.partChars) : line.text;
    if (!buffer.isEmpty() && buffer.size() + s.size() + 1 > budget.partChars) {
      parts.append(buffer);
      buffer.clear();
    }
    if (parts.size() >= allowed) {
      out.cutAt = line.at;
      break;
    }
    used += s.size() + (buffer.isEmpty() ? 0 : 1);
    if (used > budget.maxChars) {
      out.cutAt = line.at;
      break;
    }
    if (!buffer.isEmpty()) buffer.append(u'\n');
    buffer.append(s);
  }
  if (!buffer.isEmpty()) parts.append(buffer);

  QString title;
  if (voice->summary) title = text::trim(voice->summary->title);
  if (title.isEmpty()) title = note.displayTitle();
  if (title.size() > kMaxTitle) title = title.left(kMaxTitle);
  const qsizetype n = parts.size();
  for (qsizetype k = 0; k < n; ++k) {
    const QString partTitle =
        n == 1 ? title : title + u" (part "_s + QString::number(k + 1) + u" of "_s + QString::number(n) + u")"_s;
    out.documents.append(ContextNote{note->id, partTitle, parts[k], note->updatedAt});
  }
  return out;
}

}  // namespace tuvo
