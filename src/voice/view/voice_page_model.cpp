/*
 * Works out what the voice note page shows, as free functions that take the recording and return
 * texts, rows, ranges or positions, and leave it to the caller to keep the results. The transcript
 * is first turned into paragraphs; the current paragraph, the search and the copied text all work
 * on that list. Paragraph numbers and match offsets refer to the very list they were made from, so
 * they must be made again when the transcript changes. Moments take another path: they look for
 * the keywords of a summary point or an answer in the segment groups and give back a group's start
 * time.
 */
#include "voice/view/voice_page_model.h"

#include "ai/keywords.h"
#include "core/text/formatters.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tuvo {

// The processing state comes first, so a running or failed job is reported even when the shown
// section has text. For other states the message only tells that the section being shown is
// missing; no message means there is something to show.
std::optional<VoiceStatusMessage> voiceStatusMessage(VoiceChipState state, const VoiceAttachment &recording,
                                                     bool showingSummary, const std::optional<QString> &failureText,
                                                     const std::function<void()> &retry) {
  const auto busy = [](QString text) { return VoiceStatusMessage{std::move(text), std::nullopt, std::nullopt, {}, true}; };
  const auto plain = [](QString text) { return VoiceStatusMessage{std::move(text), std::nullopt, std::nullopt, {}, false}; };
  switch (state) {
    case VoiceChipState::transcribing: return busy(QStringLiteral("Transcribing…"));
    case VoiceChipState::summarising: return busy(QStringLiteral("Summarising…"));
    case VoiceChipState::waiting: return plain(QStringLiteral("Waiting to connect…"));
    case VoiceChipState::retrying: return plain(QStringLiteral("Transcription failed. Retrying soon…"));
    case VoiceChipState::failed: {
      // The failed state doesn't say which step failed, so the transcript decides: if there is
      // one, the summary must be what is missing.
      const bool transcribed = recording.transcript.has_value();
      VoiceStatusMessage m = plain(transcribed ? QStringLiteral("Couldn't summarise this recording.")
                                               : QStringLiteral("Couldn't transcribe this recording."));
      m.detail = failureText;
      // The label and the action are set together or not at all, so a button never appears with
      // nothing behind it.
      if (retry) {
        m.actionLabel = transcribed ? QStringLiteral("Try summary again") : QStringLiteral("Retry");
        m.action = retry;
      }
      return m;
    }
    default: break;
  }
  if (showingSummary && !recording.summary) return plain(QStringLiteral("No summary yet."));
  if (!showingSummary && !recording.transcript) return plain(QStringLiteral("No transcript yet."));
  return std::nullopt;
}

// No value means that asking is possible. A hidden note is refused first, even with a finished
// transcript. A transcript without segments counts as none, and while the state is summarising
// that gives "Ask needs a transcript", not the promise that it will be ready.
std::optional<QString> voiceAskUnavailableReason(bool noteHidden, const VoiceAttachment &recording,
                                                 VoiceChipState state) {
  if (noteHidden) return QStringLiteral("Tuvo AI doesn't read hidden notes");
  if (recording.transcript && !recording.transcript->segments.isEmpty()) return std::nullopt;
  if (state == VoiceChipState::transcribing || state == VoiceChipState::waiting || state == VoiceChipState::retrying) {
    return QStringLiteral("Ask once the transcript is ready");
  }
  return QStringLiteral("Ask needs a transcript");
}

// Gives the silences between neighbouring segments that are longer than 1500 ms, less 300 ms at
// each end so speech isn't clipped. An end at 8000 and a next start at 20000 give 8300 to 19700; a
// gap of exactly 1500 gives nothing. Overlapping segments have a negative gap and drop out as
// well. The segments must be in order of time.
QList<PauseStretch> pauseRanges(const QList<TranscriptSegment> &segments) {
  QList<PauseStretch> out;
  for (qsizetype i = 1; i < segments.size(); ++i) {
    const qint64 from = segments[i - 1].e;
    const qint64 to = segments[i].s;
    if (to - from > 1500) out.append({from + 300, to - 300});
  }
  return out;
}

QString formatDurationMs(qint64 ms) { return formatDuration(std::chrono::milliseconds(ms)); }

QString voiceHeaderLine(const std::optional<QDateTime> &created, qint64 durationMs, QDate today) {
  const QString duration = formatDurationMs(durationMs);
  // An invalid date has day of week 0 and would index before the start of the table below, so only
  // the duration is shown.
  if (!created || !created->isValid()) return duration;
  static const char *const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Converted before the date is taken, since a recording made late in the evening in UTC can
  // belong to the next day here.
  const QDateTime local = created->toLocalTime();
  const QDate d = local.date();
  // Qt counts weekdays from Monday as 1 and months from January as 1, hence the - 1 on both. The
  // names come from the tables and stay English in any system language.
  QString line = QString::fromLatin1(days[d.dayOfWeek() - 1]) + u' ' + QString::number(d.day()) + u' ' +
                 QString::fromLatin1(months[d.month() - 1]);
  if (d.year() != today.year()) line += u' ' + QString::number(d.year());
  line += u" · "_qs + formatClockTime(local.time()) + u" · "_qs + duration;
  return line;
}

// A missing summary and a title of blanks alone both fall back to the general name.
QString voicePageTitle(const VoiceAttachment &recording) {
  if (recording.summary && !recording.summary->title.trimmed().isEmpty()) return recording.summary->title.trimmed();
  return QStringLiteral("Voice note");
}

// Only the part before the first "-" or "_" is looked up: "pt-BR" gives "Portuguese". An unknown
// code comes back whole and unchanged, so "sv-SE" stays "sv-SE".
QString transcriptLanguageName(const QString &code) {
  static const QHash<QString, QString> names{
      {u"en"_qs, u"English"_qs}, {u"es"_qs, u"Spanish"_qs}, {u"fr"_qs, u"French"_qs},   {u"de"_qs, u"German"_qs},
      {u"hi"_qs, u"Hindi"_qs},   {u"pt"_qs, u"Portuguese"_qs}, {u"it"_qs, u"Italian"_qs}, {u"nl"_qs, u"Dutch"_qs},
      {u"ja"_qs, u"Japanese"_qs}, {u"zh"_qs, u"Chinese"_qs}};
  static const QRegularExpression separator(QStringLiteral("[-_]"));
  const QString base = code.section(separator, 0, 0).toLower();
  return names.value(base, code);
}

// Makes one paragraph for each group, in the same order, so a paragraph's index is also its
// group's index. The groups must not be empty, as the speaker and the start come from the first
// segment.
QList<TranscriptParagraph> transcriptParagraphs(const Transcript &transcript) {
  QList<TranscriptParagraph> out;
  // With a single speaker, the paragraphs carry no speaker at all and no name is shown.
  const bool speakers = transcript.speakerNumbers().size() >= 2;
  std::optional<qint64> previous;
  for (const auto &group : groupTranscriptSegments(transcript.segments)) {
    TranscriptParagraph p;
    p.segments = group;
    QStringList texts;
    for (const auto &s : group) texts.append(s.t);
    p.text = texts.join(u' ').trimmed();
    if (speakers) p.speaker = group.first().sp;
    // The name appears only where the speaker changes: paragraphs by 0, 0, 1 show it on the first
    // and the third. A paragraph without a speaker resets this, so the next one shows its name
    // again.
    p.showSpeaker = p.speaker.has_value() && p.speaker != previous;
    previous = p.speaker;
    p.start = group.first().s;
    out.append(std::move(p));
  }
  return out;
}

// Finds the last paragraph that has started. With starts at 0 and 20000, position 15000 still
// belongs to paragraph 0, silence included; a position before the first start gives none. The loop
// stops at the first later start, so the paragraphs must be in order of time.
std::optional<int> paragraphAt(const QList<TranscriptParagraph> &paragraphs, qint64 positionMs) {
  std::optional<int> found;
  for (int i = 0; i < paragraphs.size(); ++i) {
    if (paragraphs[i].start > positionMs) break;
    found = i;
  }
  return found;
}

TranscriptSearchResult searchTranscript(const QList<TranscriptParagraph> &paragraphs, const QString &fieldText) {
  TranscriptSearchResult result;
  const QString query = fieldText.trimmed().toLower();
  if (query.isEmpty()) return result;
  // Set even when nothing matches, so a length of 0 means an empty query and not a search without
  // results.
  result.queryLength = query.size();
  for (int i = 0; i < paragraphs.size(); ++i) {
    const QString lower = paragraphs[i].text.toLower();
    // Offsets in a text that changed length would highlight the wrong characters.
    if (lower.size() != paragraphs[i].text.size()) continue;
    // Goes on after the end of each match, so matches never overlap: "aa" in "aaaa" is found at 0
    // and 2.
    for (qsizetype at = lower.indexOf(query); at >= 0; at = lower.indexOf(query, at + query.size())) {
      result.matches.append({i, at});
    }
  }
  return result;
}

// In C++ the remainder of a negative number is negative, so count is added before the second
// remainder: from 0 back one of 3 gives -1, then 2. Without matches the position is returned as it
// is, which also avoids dividing by zero.
int steppedMatch(int current, int step, int count) {
  if (count <= 0) return current;
  return ((current + step) % count + count) % count;
}

// The two sections differ when empty: a summary without points gives an empty text, while a
// transcript without any words gives no value.
std::optional<QString> voiceSectionText(const VoiceAttachment &recording, const QList<TranscriptParagraph> &paragraphs,
                                        bool summary) {
  QStringList lines;
  if (summary) {
    if (!recording.summary) return std::nullopt;
    for (const auto &point : recording.summary->points) lines.append(u"• "_qs + point);
    return lines.join(u'\n');
  }
  for (const auto &p : paragraphs) {
    if (!p.text.isEmpty()) lines.append(p.text);
  }
  if (lines.isEmpty()) return std::nullopt;
  return lines.join(u'\n');
}

// Compares exactly, so a speed is recognised only if it is one of the table's own values. An
// unknown speed and the last one both lead to the first.
double nextPlaybackSpeed(double speed) {
  const auto *begin = std::begin(kPlaybackSpeeds);
  const auto *end = std::end(kPlaybackSpeeds);
  const auto *it = std::find(begin, end, speed);
  if (it == end || it + 1 == end) return kPlaybackSpeeds[0];
  return *(it + 1);
}

// Whole speeds lose their fraction: 2.0 becomes "2×", and 1.5 stays "1.5×".
QString playbackSpeedLabel(double speed) {
  const QString number = speed == std::floor(speed) ? QString::number(static_cast<qint64>(speed))
                                                    : QString::number(speed, 'g', 15);
  return number + u"×"_qs;
}

// The ids are what the controller's chooseMoreRow receives, so a changed id must change there too.
// Saving the audio is offered in every case; the other rows depend on the recording or on what the
// opener allows.
QList<VoiceMoreRow> voiceMoreRows(const VoiceAttachment &recording, const QList<TranscriptParagraph> &paragraphs,
                                  const VoiceMoreConditions &c) {
  QList<VoiceMoreRow> rows;
  const bool summary = recording.summary.has_value();
  if (summary && c.canSave) rows.append({u"rename"_qs, u"Rename"_qs, 1});
  if (summary) rows.append({u"copy-summary"_qs, u"Copy summary"_qs, 1});
  // Asks for the text itself and not just for a transcript, so one without words offers nothing to
  // copy, though it still gets the row for skipping pauses.
  if (voiceSectionText(recording, paragraphs, false)) rows.append({u"copy-transcript"_qs, u"Copy transcript"_qs, 1});
  rows.append({u"audio"_qs, u"Save audio…"_qs, 1});
  if (recording.transcript) {
    VoiceMoreRow skip{u"skip"_qs, u"Skip pauses"_qs, 2};
    skip.checkable = true;
    skip.checked = c.skipPauses;
    rows.append(skip);
  }
  if (c.canTranscribeAgain) rows.append({u"again"_qs, u"Transcribe again"_qs, 3});
  if (summary && c.canRegenerate) rows.append({u"regenerate"_qs, u"Regenerate summary"_qs, 3});
  if (c.canRemove) {
    VoiceMoreRow del{u"delete"_qs, u"Delete voice note"_qs, 4};
    del.destructive = true;
    rows.append(del);
  }
  return rows;
}

std::optional<QString> saveAudioNotice(VoiceExportOutcome outcome) {
  switch (outcome) {
    case VoiceExportOutcome::notDownloaded:
      return QStringLiteral("The audio isn't on this device yet. Try again once you're online.");
    case VoiceExportOutcome::failed: return QStringLiteral("Couldn't save the audio. Try again.");
    // Success and a cancelled dialog need no notice. Both are named and there is no default, so
    // the compiler can warn when a new outcome is added.
    case VoiceExportOutcome::done:
    case VoiceExportOutcome::cancelled: break;
  }
  return std::nullopt;
}

NoiseProblemToast noiseProblemToast(NoiseProblem problem) {
  return {noiseProblemMessage(problem), problem == NoiseProblem::couldNotDownload || problem == NoiseProblem::failed};
}

// Stops at 0.99, so the ring is never drawn full by progress alone.
double noiseRingValue(double progress) { return std::clamp(progress, 0.0, 0.99); }

QString noiseProgressAnnouncement(const QString &label, double progress) {
  // Rounds down, so 0.999 is still 99%. The tiny addition makes up for binary fractions: 0.29 *
  // 100 comes out just below 29 and would be read as 28.
  const int percent = static_cast<int>(std::floor(std::clamp(progress, 0.0, 1.0) * 100.0 + 1e-9));
  return label + u", "_qs + QString::number(percent) + u'%';
}

namespace {

// Each paragraph group's start and its texts joined and lower-cased, made once for all the
// texts of an answer. A keyword without blanks occurs in a text exactly when it occurs in one
// of its blank-free runs, so it is looked for once among the distinct runs of the recording.
class MomentGroups {
public:
  // Empty groups are left out, so the indexes in here count the kept groups and may differ from
  // those of the caller's list. The starts and the texts are filled together and share one index.
  explicit MomentGroups(const QList<QList<TranscriptSegment>> &groups) {
    for (const auto &group : groups) {
      if (group.isEmpty()) continue;
      QStringList texts;
      for (const auto &s : group) texts.append(s.t);
      const int index = int(m_starts.size());
      m_starts.append(group.first().s);
      m_texts.append(texts.join(u' ').toLower());
      const QString &text = m_texts.last();
      qsizetype from = 0;
      // Runs one step past the end, so the last run is closed like the others.
      for (qsizetype at = 0; at <= text.size(); ++at) {
        if (at < text.size() && !text[at].isSpace()) continue;
        if (at > from) {
          // Groups are visited in rising order, so a look at the last entry is enough to list each
          // group once for a run.
          QList<int> &in = m_runs[text.mid(from, at - from)];
          if (in.isEmpty() || in.last() != index) in.append(index);
        }
        from = at + 1;
      }
    }
  }
  [[nodiscard]] qsizetype size() const { return m_starts.size(); }
  [[nodiscard]] qint64 start(qsizetype i) const { return m_starts[i]; }
  // The groups the keyword occurs in, each once.
  const QList<int> &groupsWith(const QString &keyword) {
    // Answers are remembered by keyword. The reference returned points into that hash, and a later
    // call may insert and move its entries, so use it before asking for the next keyword.
    const auto known = m_keywords.constFind(keyword);
    if (known != m_keywords.cend()) return *known;
    QList<int> in;
    if (keyword.contains(QRegularExpression(QStringLiteral("\\s")))) {
      for (int i = 0; i < int(m_texts.size()); ++i)
        if (m_texts[i].contains(keyword)) in.append(i);
    } else {
      // Several runs can hold the same keyword, as "plan" is in both "plan" and "plans", so the
      // set keeps a group from being counted twice. Its order is arbitrary, which is fine for
      // counting.
      QSet<int> seen;
      for (auto run = m_runs.cbegin(); run != m_runs.cend(); ++run)
        if (run.key().contains(keyword))
          for (int i : run.value()) seen.insert(i);
      in = QList<int>(seen.begin(), seen.end());
    }
    return *m_keywords.insert(keyword, in);
  }

private:
  QList<qint64> m_starts;
  QStringList m_texts;
  QHash<QString, QList<int>> m_runs;
  QHash<QString, QList<int>> m_keywords;
};

// Picks the group that shares the most keywords with the text. A text with fewer than two keywords
// says too little to place it, and without groups there would be no best one to read.
std::optional<qint64> momentIn(const QString &text, MomentGroups &groups) {
  const QStringList keywords = keywordsOf(text);
  if (keywords.size() < 2 || groups.size() == 0) return std::nullopt;
  // Two fifths of the keywords, rounded up, but at least two: 3 keywords need 2, 6 need 3 and 10
  // need 4.
  const qsizetype threshold = std::max<qsizetype>(2, (keywords.size() * 4 + 9) / 10);
  QList<int> counts(groups.size(), 0);
  for (const auto &k : keywords)
    for (int i : groups.groupsWith(k)) ++counts[i];
  // The most keywords; of equal counts the earliest group.
  const qsizetype best = std::max_element(counts.cbegin(), counts.cend()) - counts.cbegin();
  if (counts[best] >= threshold) return groups.start(best);
  return std::nullopt;
}

}  // namespace

// Prepares the groups anew at each call, which suits a single text; several texts over the same
// groups are better served by one shared MomentGroups, as below.
std::optional<qint64> momentOfText(const QString &text, const QList<QList<TranscriptSegment>> &groups) {
  MomentGroups prepared(groups);
  return momentIn(text, prepared);
}

QList<qint64> answerMomentsOf(const QString &answer, const QList<QList<TranscriptSegment>> &groups) {
  // Splits at white space after a punctuation mark, or at line breaks. The mark stays with its
  // clause, and "3.5" isn't split because no blank follows the point.
  static const QRegularExpression clauses(QStringLiteral("(?<=[.!?;:,])\\s+|\\n+"));
  MomentGroups prepared(groups);
  QList<qint64> found;
  for (const auto &clause : answer.split(clauses)) {
    const auto moment = momentIn(clause, prepared);
    if (moment && !found.contains(*moment)) found.append(*moment);
    // The first three different moments in the order of the answer are kept, and only then sorted
    // by time. A later clause isn't looked at, even if it would point to an earlier moment.
    if (found.size() == 3) break;
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace tuvo
