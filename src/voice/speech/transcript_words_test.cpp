#include "voice/speech/transcript_words.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

QString describeWords(const QList<TranscriptWord> &words) {
  QStringList out;
  for (const TranscriptWord &w : words)
    out << u"%1 %2-%3"_s.arg(w.text).arg(w.startMs).arg(w.endMs);
  return out.join(u" | "_s);
}

QString describeChunks(const QList<SampleRange> &chunks) {
  QStringList out;
  for (const SampleRange &c : chunks)
    out << u"%1-%2"_s.arg(c.start).arg(c.end);
  return out.join(u' ');
}

TEST(TranscriptWords, WordsFromTokens) {
  const struct {
    const char *name;
    QString text;
    QStringList tokens;
    QList<double> times;
    qint64 offset;
    QString words;
  } cases[] = {
      {"timed tokens", u" Hello world"_s, {u"▁Hel"_s, u"lo"_s, u"▁world"_s}, {0.5, 0.7, 1.0}, 2000,
       u"Hello 2500-2700 | world 3000-3000"_s},
      {"count mismatch", u" Hello world "_s, {u"▁Hel"_s, u"lo"_s, u"▁world"_s}, {0.5, 0.7}, 2000,
       u"Hello world 2000-2000"_s},
      {"no tokens, text", u"hi"_s, {}, {}, 40, u"hi 40-40"_s},
      {"nothing", u"  "_s, {}, {}, 0, u""_s},
      {"blank start token", u""_s, {u" "_s, u"a"_s, u"▁"_s}, {0.1, 0.2, 0.3}, 0, u"a 200-200"_s},
      {"leading continuation", u""_s, {u"ab"_s, u" c"_s}, {0.0004, 0.0005}, 0, u"ab 0-0 | c 1-1"_s},
  };
  for (const auto &c : cases)
    EXPECT_EQ(describeWords(wordsFromTokens(c.text, c.tokens, c.times, c.offset)), c.words) << c.name;
}

// A stretch whose samples are loud except for one quiet 20 ms window.
SampleReader quietAt(qint64 quietStart) {
  return [quietStart](qint64 start, qint64 count) {
    std::vector<float> out(size_t(std::max<qint64>(count, 0)), 0.5f);
    for (qint64 i = 0; i < count; ++i) {
      const qint64 p = start + i;
      if (p >= quietStart && p < quietStart + 320)
        out[size_t(i)] = 0.01f;
    }
    return out;
  };
}

TEST(TranscriptWords, FindQuietestPoint) {
  EXPECT_EQ(findQuietestPoint(1000, 1319, quietAt(0)), 1319);  // under one window
  EXPECT_EQ(findQuietestPoint(1000, 1000 + 3200, quietAt(1000 + 640)), 1000 + 640 + 160);
  // Equal energies: the first window wins.
  EXPECT_EQ(findQuietestPoint(0, 3200, [](qint64, qint64 n) { return std::vector<float>(size_t(n), 0.2f); }), 160);
  // A window that sits across two grid windows is not found; the grid decides.
  EXPECT_EQ(findQuietestPoint(0, 960, quietAt(100)), 160);
}

TEST(TranscriptWords, SplitAtQuietPoints) {
  const auto loud = quietAt(-1000);
  // Under 20 s: one chunk.
  EXPECT_EQ(describeChunks(splitAtQuietPoints(300000, kMaxChunkSamples, {}, loud)), u"0-300000"_s);
  EXPECT_EQ(describeChunks(splitAtQuietPoints(0, kMaxChunkSamples, {}, loud)), u""_s);
  // 45 s without a pause: the first cut is in the quietest 20 ms between 13.3 s and 20 s.
  const qint64 quiet = 213334 + 320 * 100;  // on the grid that starts at 213334
  const QList<SampleRange> chunks = splitAtQuietPoints(720000, kMaxChunkSamples, {}, quietAt(quiet));
  ASSERT_FALSE(chunks.isEmpty());
  EXPECT_EQ(chunks.first(), (SampleRange{0, quiet + 160}));
  EXPECT_EQ(chunks.last().end, 720000);
  for (const SampleRange &c : chunks)
    EXPECT_LE(c.end - c.start, kMaxChunkSamples);
  // Pauses: the last one that fits wins; one beyond the limit waits for the next chunk.
  EXPECT_EQ(describeChunks(splitAtQuietPoints(700000, kMaxChunkSamples, {100000, 250000, 330000, 600000}, loud)),
            u"0-250000 250000-330000 330000-600000 600000-700000"_s);
  // A pause cut, then quiet cuts; with equal energies the first window of the last third wins.
  EXPECT_EQ(describeChunks(splitAtQuietPoints(800000, kMaxChunkSamples, {50000}, quietAt(263334 + 3200))),
            u"0-50000 50000-266694 266694-480188 480188-800000"_s);
}

TEST(TranscriptWords, RedecodeMissedSpeech) {
  const auto ms = [](qint64 m) { return m * 16; };
  int calls = 0;
  QList<SampleRange> asked;
  const auto decoder = [&](QList<TranscriptWord> answer) {
    return ChunkDecoder([&calls, &asked, answer](SampleRange r) {
      ++calls;
      asked.append(r);
      return answer;
    });
  };
  // Speech 1-2 s with a word, 5-10 s without one (5 s, above 3 s), 12-13 s with a word.
  const QList<SampleRange> speech{{ms(1000), ms(2000)}, {ms(5000), ms(10000)}, {ms(12000), ms(13000)}};
  const QList<TranscriptWord> words{{u"a"_s, 1100, 1500}, {u"b"_s, 12100, 12500}};
  const qint64 total = ms(15000);

  const QList<TranscriptWord> more{{u"x"_s, 5200, 5300}, {u"y"_s, 7000, 7100}};
  EXPECT_EQ(describeWords(redecodeMissedSpeech(words, total, speech, decoder(more))),
            u"a 1100-1500 | x 5200-5300 | y 7000-7100 | b 12100-12500"_s);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0], (SampleRange{ms(3500), ms(11000)}));  // pause middle to pause middle

  // No more words than before: the old words stay.
  calls = 0;
  asked.clear();
  const QList<TranscriptWord> withOld{{u"a"_s, 1100, 1500}, {u"old"_s, 9000, 9100}, {u"b"_s, 12100, 12500}};
  const QList<SampleRange> longSpeech{{ms(1000), ms(2000)}, {ms(5000), ms(10000)}};
  EXPECT_EQ(describeWords(redecodeMissedSpeech(withOld, total, longSpeech, decoder({{u"new"_s, 5000, 5000}}))),
            u"a 1100-1500 | old 9000-9100 | b 12100-12500"_s);
  EXPECT_EQ(calls, 1);

  // Short speech gaps and no speech at all decode nothing again.
  calls = 0;
  EXPECT_EQ(redecodeMissedSpeech(words, total, {{ms(1000), ms(2000)}, {ms(5000), ms(7000)}}, decoder(more)).size(), 2);
  EXPECT_EQ(redecodeMissedSpeech(words, total, {}, decoder(more)).size(), 2);
  EXPECT_EQ(calls, 0);
}

TEST(TranscriptWords, SegmentTranscript) {
  const auto describe = [](const QList<TranscriptSegment> &segments) {
    QStringList out;
    for (const TranscriptSegment &s : segments)
      out << u"%1-%2 %3"_s.arg(s.s).arg(s.e).arg(s.t);
    return out.join(u" | "_s);
  };
  EXPECT_EQ(describe(segmentTranscript({})), u""_s);
  EXPECT_EQ(describe(segmentTranscript({{u"One."_s, 0, 400}, {u"Two"_s, 600, 900}})), u"0-400 One. | 600-900 Two"_s);
  EXPECT_EQ(describe(segmentTranscript({{u"是吗？"_s, 0, 400}, {u"好！"_s, 500, 600}, {u"ok?"_s, 700, 800}})),
            u"0-400 是吗？ | 500-600 好！ | 700-800 ok?"_s);
  // The 12 s rule: closed once a segment spans 12 s or more.
  EXPECT_EQ(describe(segmentTranscript({{u"a"_s, 1000, 1200}, {u"b"_s, 12000, 12999}, {u"c"_s, 13000, 13100},
                                        {u"d"_s, 14000, 14100}})),
            u"1000-13100 a b c | 14000-14100 d"_s);
  EXPECT_EQ(describe(segmentTranscript({{u"a"_s, 0, 100}, {u"b"_s, 11000, 11999}})), u"0-11999 a b"_s);
}

}  // namespace
}  // namespace tuvo
