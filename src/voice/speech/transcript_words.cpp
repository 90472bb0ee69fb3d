/*
 * Turns recogniser tokens into timed words, picks places to cut long audio, decodes again where
 * speech yielded no words, and groups words into segments. Words from wordsFromTokens suit
 * redecodeMissedSpeech and then segmentTranscript; cuts from pauseMiddles suit splitAtQuietPoints,
 * which turns to findQuietestPoint when no cut is in reach. Word times are milliseconds but speech
 * ranges and cuts are samples, so convert before comparing them.
 */
#include "voice/speech/transcript_words.h"

#include <algorithm>
#include <cmath>
#include <set>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr qint64 kMissedSpeechMs = 3000;
constexpr qint64 kSegmentSpanMs = 12000;

// A word begins with U+2581 or a space. Both are one QChar, which is why the caller can strip the
// mark with mid(1).
bool startsSpokenWord(const QString &token) {
  return !token.isEmpty() && (token.front() == QChar(0x2581) || token.front() == u' ');
}

bool endsSentence(const QString &text) {
  static const QStringList kEnds{u"."_s, u"?"_s, u"!"_s, u"。"_s, u"？"_s, u"！"_s};
  for (const QString &end : kEnds) {
    if (text.endsWith(end))
      return true;
  }
  return false;
}

}  // namespace

QList<TranscriptWord> wordsFromTokens(const QString &text, const QStringList &tokens,
                                      const QList<double> &timestamps, qint64 offsetMs) {
  QList<TranscriptWord> words;
  // Without one timestamp per token the words cannot be placed, so the whole text becomes a single
  // word of zero length at the offset.
  if (tokens.isEmpty() || timestamps.size() != tokens.size()) {
    const QString whole = text.trimmed();
    if (!whole.isEmpty())
      words.append({whole, offsetMs, offsetMs});
    return words;
  }
  TranscriptWord current;
  const auto close = [&words, &current] {
    current.text = current.text.trimmed();
    if (!current.text.isEmpty())
      words.append(current);
    current = {};
  };
  for (qsizetype i = 0; i < tokens.size(); ++i) {
    const QString &token = tokens[i];
    // Token times count from the start of the chunk: 1.25 s with an offset of 5000 gives 6250.
    const qint64 time = std::llround(timestamps[i] * 1000.0) + offsetMs;
    if (startsSpokenWord(token)) {
      close();
      current.startMs = time;
      current.text = token.mid(1);
    } else {
      // After a token that was only the mark, the word starts at the first token with text.
      if (current.text.isEmpty())
        current.startMs = time;
      current.text += token;
    }
    // The end is the time of the last token, not the end of its sound. Tokens "▁Hal" at 0.5 s and
    // "lo" at 0.7 s give "Hallo" from 500 to 700, and a word of one token has equal start and end.
    current.endMs = time;
  }
  close();
  return words;
}

// Ranges 0 to 100 and 200 to 300 give the cut 150. Fewer than two ranges give none.
QList<qint64> pauseMiddles(const QList<SampleRange> &speech) {
  QList<qint64> cuts;
  for (qsizetype i = 1; i < speech.size(); ++i)
    cuts.append((speech[i - 1].end + speech[i].start) / 2);
  return cuts;
}

// Compares the energy of whole windows laid end to end and returns the middle of the quietest, the
// earliest on a tie. A rest shorter than a window is not looked at.
qint64 findQuietestPoint(qint64 a, qint64 b, const SampleReader &read) {
  const std::vector<float> samples = read(a, b - a);
  const qint64 count = qint64(samples.size());
  if (count < kQuietWindowSamples)
    return b;
  qint64 bestOffset = 0;
  double bestEnergy = 0;
  bool first = true;
  for (qint64 offset = 0; offset + kQuietWindowSamples <= count; offset += kQuietWindowSamples) {
    double energy = 0;
    for (qint64 i = offset; i < offset + kQuietWindowSamples; ++i)
      energy += double(samples[size_t(i)]) * double(samples[size_t(i)]);
    if (first || energy < bestEnergy) {
      bestEnergy = energy;
      bestOffset = offset;
      first = false;
    }
  }
  return a + bestOffset + kQuietWindowSamples / 2;
}

// The chunks follow each other without gaps from 0 to total. The cuts must be ascending, as the
// cursor never goes back. With total 250, maxChunk 100 and cuts 40, 90 and 180 the chunks are 0 to
// 90, 90 to 180 and 180 to 250.
QList<SampleRange> splitAtQuietPoints(qint64 total, qint64 maxChunk, const QList<qint64> &cuts,
                                      const SampleReader &read) {
  QList<SampleRange> chunks;
  qint64 start = 0;
  qsizetype cursor = 0;
  while (start < total) {
    if (total - start <= maxChunk) {
      chunks.append({start, total});
      break;
    }
    std::optional<qint64> cut;
    // Keeps the last cut within reach, so chunks get as long as the pauses allow. Cuts passed over
    // lie before the new start and are not needed again.
    while (cursor < cuts.size() && cuts[cursor] <= start + maxChunk) {
      if (cuts[cursor] > start)
        cut = cuts[cursor];
      ++cursor;
    }
    // Searches only the last third of the reach, so that a chunk is not cut short: from 0 with
    // maxChunk 90 that is 60 to 90.
    if (!cut)
      cut = findQuietestPoint(start + maxChunk - maxChunk / 3, start + maxChunk, read);
    // A stretch too short to measure answers its end; a cut must always move forward.
    if (*cut <= start)
      cut = start + maxChunk;
    chunks.append({start, *cut});
    start = *cut;
  }
  return chunks;
}

// Looks for stretches between word starts that hold more than 3 s of speech and decodes that
// speech again. The speech ranges must be ascending. The decoder has to return times counted from
// the start of the recording, as its words are merged in unshifted.
QList<TranscriptWord> redecodeMissedSpeech(QList<TranscriptWord> words, qint64 totalSamples,
                                           const QList<SampleRange> &speech, const ChunkDecoder &decode) {
  if (speech.isEmpty())
    return words;
  QList<qint64> boundaries{0};
  for (const TranscriptWord &word : words)
    boundaries.append(word.startMs);
  std::sort(boundaries.begin() + 1, boundaries.end());
  boundaries.append(samplesToMs(totalSamples));

  std::set<qsizetype> chosen;
  qsizetype first = 0;
  for (qsizetype i = 0; i + 1 < boundaries.size(); ++i) {
    const qint64 g = boundaries[i];
    const qint64 e = boundaries[i + 1];
    // The stretches ascend, so speech that ended before this one cannot matter to a later one.
    while (first < speech.size() && samplesToMs(speech[first].end) <= g)
      ++first;
    qint64 sum = 0;
    QList<qsizetype> candidates;
    for (qsizetype s = first; s < speech.size() && samplesToMs(speech[s].start) < e; ++s) {
      const qint64 u = samplesToMs(speech[s].start);
      const qint64 v = samplesToMs(speech[s].end);
      const qint64 overlap = std::min(e, v) - std::max(g, u);
      if (overlap > 0)
        sum += overlap;
      // Speech counts as missed when it lies wholly inside the stretch or overlaps it by more than
      // 3 s. In a stretch from 1000 to 9000, speech at 1200 to 3000 and 3500 to 5500 adds up to
      // 3800, so both ranges are chosen though neither is that long alone.
      if ((u >= g && v <= e) || overlap > kMissedSpeechMs)
        candidates.append(s);
    }
    if (sum > kMissedSpeechMs)
      chosen.insert(candidates.begin(), candidates.end());
  }

  // The set holds a range once even if two stretches chose it, and goes through them in order.
  for (const qsizetype s : chosen) {
    // The decoded part reaches to the middle of the pause on both sides, so speech is not clipped
    // and neighbouring parts do not overlap.
    const qint64 from = s == 0 ? 0 : (speech[s - 1].end + speech[s].start) / 2;
    const qint64 to = s + 1 == speech.size() ? totalSamples : (speech[s].end + speech[s + 1].start) / 2;
    const QList<TranscriptWord> fresh = decode({from, to});
    const qint64 fromMs = samplesToMs(from);
    const qint64 toMs = samplesToMs(to);
    QList<TranscriptWord> before, between, after;
    for (const TranscriptWord &word : std::as_const(words)) {
      if (word.startMs < fromMs)
        before.append(word);
      else if (word.startMs >= toMs)
        after.append(word);
      else
        between.append(word);
    }
    // The new words win only when there are more of them; on a tie the old ones stay.
    if (fresh.size() > between.size())
      between = fresh;
    words = before + between + after;
  }
  return words;
}

QList<TranscriptSegment> segmentTranscript(const QList<TranscriptWord> &words) {
  QList<TranscriptSegment> segments;
  QList<TranscriptWord> group;
  const auto close = [&segments, &group] {
    if (group.isEmpty())
      return;
    QStringList texts;
    for (const TranscriptWord &word : std::as_const(group))
      texts.append(word.text);
    const QString text = texts.join(u' ').trimmed();
    if (!text.isEmpty())
      segments.append({group.first().startMs, group.last().endMs, text, std::nullopt});
    group.clear();
  };
  for (const TranscriptWord &word : words) {
    group.append(word);
    // Checked after the word was added, so a segment can run past 12 s: a word ending at 11900
    // leaves it open, and the next, ending at 12400, closes it.
    if (endsSentence(word.text.trimmed()) || word.endMs - group.first().startMs >= kSegmentSpanMs)
      close();
  }
  // Keeps the last words when they end without a sentence mark.
  close();
  return segments;
}

}  // namespace tuvo
