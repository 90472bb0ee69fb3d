/*
 * Derives texts from a voice attachment's records and makes changed copies of them. The records
 * come in as const references and the results are new values, which the caller has to keep; only
 * flushWordsToSegment changes its arguments. For translation, transcript segments are grouped into
 * time-stamped lines, which are then packed into pieces of limited length. On the recognition
 * side, segmentEndsAfter tells when the collected words are due to be flushed into a segment.
 */
#include "attachments/voice_helpers.h"

#include "core/text/formatters.h"
#include "core/text/long_text.h"
#include "core/text/text.h"

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

QString speakerLabelFor(const Transcript &transcript, qint64 speaker) {
  return speakerDisplayName(transcript, speaker) + u": "_s;
}

// Speakers are named only when the transcript has at least two. The label and the time come from
// the segment that opens the line; one starting at 61000 ms gives "[1:01] ".
QStringList transcriptLines(const Transcript &transcript) {
  const bool labelled = transcript.speakerNumbers().size() >= 2;
  QStringList lines;
  for (const QList<TranscriptSegment> &group : groupTranscriptSegments(transcript.segments)) {
    QString line;
    for (const TranscriptSegment &segment : group) {
      const QString text = text::trim(segment.t);
      if (text.isEmpty()) continue;
      // The 1 is the joining space. A segment that no longer fits opens a new line with its own
      // time, so one group can give several lines. A single segment over the limit stays whole
      // here and is split in translationPieces.
      if (!line.isEmpty() && line.size() + 1 + text.size() <= kTranslationPieceUnits) {
        line += u' ' + text;
        continue;
      }
      if (!line.isEmpty()) lines.append(line);
      const QString label = labelled && segment.sp ? speakerLabelFor(transcript, *segment.sp) : QString();
      line = u'[' + formatDuration(std::chrono::milliseconds(segment.s)) + u"] "_s + label + text;
    }
    if (!line.isEmpty()) lines.append(line);
  }
  return lines;
}

}  // namespace

QString speakerDisplayName(const Transcript &transcript, qint64 speaker) {
  // A speaker without an entry reads as an empty name and is treated like a blank one. Numbers
  // count from 0, so speaker 1 is shown as "Speaker 2".
  const QString name = text::trim(transcript.speakers.value(speaker));
  return name.isEmpty() ? u"Speaker "_s + QString::number(speaker + 1) : name;
}

Transcript renameSpeaker(const Transcript &transcript, qint64 speaker, const QString &name) {
  Transcript out = transcript;
  const QString trimmed = text::trim(name);
  if (trimmed.isEmpty()) {
    out.speakers.remove(speaker);
  } else {
    out.speakers.insert(speaker, trimmed.left(kSpeakerNameUnits));
  }
  return out;
}

QString transcriptPlainText(const Transcript &transcript) {
  QStringList texts;
  for (const TranscriptSegment &s : transcript.segments) texts.append(s.t);
  return texts.join(u' ');
}

QStringList suggestedQuestions(const std::optional<Transcript> &transcript) {
  QStringList out{u"What did we decide?"_s, u"What are the next steps?"_s};
  if (!transcript) return out;
  const QList<qint64> speakers = transcript->speakerNumbers();
  if (speakers.size() < 2) return out;
  // Prefers the first named speaker after the first in the list, who is used only if no other has
  // a name. With Ann, a blank name and Cy, Ann is picked, the blank is skipped, and Cy replaces
  // her and ends the loop.
  std::optional<qint64> picked;
  for (const qint64 n : speakers) {
    if (text::isBlank(transcript->speakers.value(n))) continue;
    if (!picked) picked = n;
    if (n != speakers.first()) {
      picked = n;
      break;
    }
  }
  if (picked) out.append(u"What did "_s + speakerDisplayName(*transcript, *picked) + u" ask for?"_s);
  return out;
}

QStringList translationPieces(const VoiceAttachment &voice, TranslateScope scope) {
  QStringList lines;
  if (scope == TranslateScope::transcript) {
    if (!voice.transcript) return {};
    lines = transcriptLines(*voice.transcript);
  } else {
    if (!voice.summary) return {};
    // A blank title leaves no trace in the result, since it adds nothing to a piece that is still
    // empty.
    lines.append(text::trim(voice.summary->title));
    for (const QString &point : voice.summary->points) lines.append(u"- "_s + text::trim(point));
  }
  QStringList pieces;
  QString piece;
  for (const QString &line : lines) {
    for (const QString &part : splitLongText(line, kTranslationPieceUnits)) {
      // Fills each piece as far as it goes; the 1 is the newline between parts. The limit holds
      // for the joined text, not just for each part.
      if (piece.isEmpty() || piece.size() + 1 + part.size() <= kTranslationPieceUnits) {
        piece = piece.isEmpty() ? part : piece + u'\n' + part;
      } else {
        pieces.append(piece);
        piece = part;
      }
    }
  }
  if (!piece.isEmpty()) pieces.append(piece);
  return pieces;
}

std::optional<QString> transcriptLanguageCode(const VoiceAttachment &voice) {
  if (!voice.transcript) return std::nullopt;
  return voice.transcript->lang;
}

QString voiceNoteTitle(const QString &noteDisplayTitle, const VoiceAttachment &voice) {
  if (voice.summary) {
    const QString title = text::trim(voice.summary->title);
    if (!title.isEmpty()) return title;
  }
  return noteDisplayTitle;
}

QString postPrompt(VoiceTakeKind kind, const std::optional<QString> &instruction) {
  switch (kind) {
    case VoiceTakeKind::x:
      return u"Write one post for X (Twitter) of at most 260 characters, in the first person, saying the most "
             u"interesting thing in the transcript. Plain sentences. No hashtags, no emoji, and no thread."_s;
    case VoiceTakeKind::linkedin:
      return u"Write one LinkedIn post of 80 to 150 words, in the first person. Open with the point rather than a "
             u"preamble, then two or three short paragraphs. No hashtags, no emoji, and none of \"excited to "
             u"share\"."_s;
    case VoiceTakeKind::custom:
      // Only this kind uses the instruction; without one the prompt is empty.
      return instruction ? text::trim(*instruction) : QString();
  }
  return {};
}

Attachment withTake(const Attachment &voice, const WrittenPost &take) {
  const VoiceAttachment *v = voice.voice();
  if (!v) return voice;
  // A take with the same time and kind is replaced, and the new one goes to the end: writing 3
  // again into 1 to 6 gives 1, 2, 4, 5, 6, 3.
  QList<WrittenPost> takes;
  for (const WrittenPost &t : v->takes)
    if (!(t.at == take.at && t.kind == take.kind)) takes.append(t);
  takes.append(take);
  // Keeps the last six, dropping from the front.
  if (takes.size() > 6) takes = takes.mid(takes.size() - 6);
  return voice.withTakes(takes);
}

// Takes the title as given; renamedRecording trims and checks it before calling.
VoiceSummary renameSummary(const VoiceSummary &summary, const QString &title) {
  VoiceSummary out = summary;
  out.title = title;
  out.named = true;
  return out;
}

std::optional<Attachment> renamedRecording(const Attachment &voice, const std::optional<QString> &confirmed) {
  const VoiceAttachment *v = voice.voice();
  if (!v || !v->summary || !confirmed) return std::nullopt;
  const QString title = text::trim(*confirmed);
  // The trimmed text is compared with the stored title as it stands, so a stored title with blanks
  // around it counts as different.
  if (title.isEmpty() || title == v->summary->title) return std::nullopt;
  return voice.withSummary(renameSummary(*v->summary, title));
}

bool segmentEndsAfter(const QList<RecognisedWord> &words) {
  if (words.isEmpty()) return false;
  // A word may carry a trailing blank, as in "there. ", which would hide the sentence mark.
  const QString last = text::trimEnd(words.last().text);
  static constexpr char16_t kEnds[] = {u'.', u'?', u'!', u'\u3002', u'\uFF1F', u'\uFF01'};
  for (const char16_t end : kEnds)
    if (last.endsWith(QChar(end))) return true;
  // Measured from the first word's start to the last one's end, pauses included: 0 to 11999 goes
  // on, 0 to 12000 ends.
  return words.last().end - words.first().start >= kMaxSegmentMs;
}

// Words that are all blank give no segment but are removed as well, so a second call adds nothing.
// The segment spans from the first word's start to the last word's end and has no speaker.
void flushWordsToSegment(QList<RecognisedWord> &words, QList<TranscriptSegment> &segments) {
  if (!words.isEmpty()) {
    QStringList texts;
    for (const RecognisedWord &w : words) texts.append(w.text);
    const QString text = text::trim(texts.join(u' '));
    if (!text.isEmpty()) segments.append(TranscriptSegment{words.first().start, words.last().end, text, std::nullopt});
  }
  words.clear();
}

}  // namespace tuvo
