/*
 * Checks the voice helpers on small transcripts and word lists, mostly through tables that pair an
 * input with its expected result. Two local makers build the segments and the transcript around
 * them, so that a case states only what matters to it. The limits are tested on both sides where
 * they decide something: the pause between segments, the length of speech and the number of takes
 * kept.
 */
#include "attachments/voice_helpers.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TranscriptSegment seg(qint64 s, qint64 e, const QString &t, std::optional<qint64> sp = std::nullopt) {
  return TranscriptSegment{s, e, t, sp};
}

// Language and engine are fixed, so that only the segments and the names vary between cases.
Transcript transcriptOf(QList<TranscriptSegment> segments, QMap<qint64, QString> speakers = {}) {
  Transcript t;
  t.lang = u"en"_s;
  t.engine = u"device"_s;
  t.segments = std::move(segments);
  t.speakers = std::move(speakers);
  return t;
}

TEST(VoiceHelpers, SpeakersAreNamedRenamedAndAskedAbout) {
  // Speaker 1 has a blank name and speaker 7 does not occur at all; both fall back to their number
  // plus one.
  const Transcript t = transcriptOf({seg(0, 1, u"a"_s, 0), seg(2, 3, u"b"_s, 1), seg(4, 5, u"c"_s, 2)},
                                    {{0, u"Ann"_s}, {1, u"   "_s}, {2, u"Cy"_s}});
  EXPECT_EQ(speakerDisplayName(t, 0), u"Ann"_s);
  EXPECT_EQ(speakerDisplayName(t, 1), u"Speaker 2"_s);
  EXPECT_EQ(speakerDisplayName(t, 7), u"Speaker 8"_s);
  // The first named speaker that is not the first one; a blank name counts as none.
  EXPECT_EQ(suggestedQuestions(t).value(2), u"What did Cy ask for?"_s);
  // Only the first speaker has a name here, so the question falls back to Ann.
  EXPECT_EQ(suggestedQuestions(transcriptOf({seg(0, 1, u"a"_s, 0), seg(2, 3, u"b"_s, 1)}, {{0, u"Ann"_s}})).value(2),
            u"What did Ann ask for?"_s);
  const QStringList two{u"What did we decide?"_s, u"What are the next steps?"_s};
  EXPECT_EQ(suggestedQuestions(std::nullopt), two);
  EXPECT_EQ(suggestedQuestions(transcriptOf({seg(0, 1, u"a"_s, 0)}, {{0, u"Ann"_s}})), two);
  // Two speakers but no usable name, so no third question is added.
  EXPECT_EQ(suggestedQuestions(transcriptOf({seg(0, 1, u"a"_s, 0), seg(2, 3, u"b"_s, 1)}, {{1, u" "_s}})), two);

  EXPECT_EQ(renameSpeaker(t, 1, QString(50, u'n')).speakers.value(1), QString(40, u'n'));
  // A blank name has to remove the entry, not store an empty one.
  EXPECT_FALSE(renameSpeaker(t, 0, u"  "_s).speakers.contains(0));
  EXPECT_EQ(renameSpeaker(t, 0, u" Bo "_s).speakers.value(0), u"Bo"_s);
  EXPECT_EQ(transcriptPlainText(t), u"a b c"_s);
}

TEST(VoiceHelpers, TranslationPiecesFollowGroupsLabelsAndLimits) {
  // The cases show the grouping from outside: the seventh segment opens a new group, and so does a
  // pause of more than 1500 ms. From 1000 to 2500 joins and from 1000 to 2501 splits, the latter
  // start being shown as 0:02.
  struct Case {
    const char *name;
    QList<TranscriptSegment> segments;
    QStringList pieces;
  } cases[] = {
      {"seven segments without pauses: groups of 6 and 1",
       {seg(0, 1000, u"a"_s), seg(1000, 2000, u"b"_s), seg(2000, 3000, u"c"_s), seg(3000, 4000, u"d"_s),
        seg(4000, 5000, u"e"_s), seg(5000, 6000, u"f"_s), seg(6000, 7000, u"g"_s)},
       {u"[0:00] a b c d e f\n[0:06] g"_s}},
      {"a pause of exactly 1500 ms joins", {seg(0, 1000, u"one"_s), seg(2500, 3000, u"two"_s)}, {u"[0:00] one two"_s}},
      {"a pause of 1501 ms splits",
       {seg(0, 1000, u"one"_s), seg(2501, 3000, u"two"_s)},
       {u"[0:00] one\n[0:02] two"_s}},
      {"two speakers are labelled",
       {seg(0, 1000, u"hi"_s, 0), seg(5000, 6000, u"yo"_s, 1)},
       {u"[0:00] Ann: hi\n[0:05] Speaker 2: yo"_s}},
      {"one speaker is not", {seg(0, 1000, u"hi"_s, 0), seg(5000, 6000, u"yo"_s, 0)}, {u"[0:00] hi\n[0:05] yo"_s}},
      {"blank segments are skipped", {seg(0, 1000, u"  "_s), seg(61000, 62000, u" x "_s)}, {u"[1:01] x"_s}},
  };
  for (const Case &c : cases) {
    VoiceAttachment voice;
    // Speaker 0 is named in every case and speaker 1 in none, so the two-speaker case shows both
    // kinds of label. In the one-speaker case the name is there but must not appear.
    voice.transcript = transcriptOf(c.segments, {{0, u"Ann"_s}});
    EXPECT_EQ(translationPieces(voice, TranslateScope::transcript), c.pieces) << c.name;
  }

  VoiceAttachment voice;
  EXPECT_TRUE(translationPieces(voice, TranslateScope::transcript).isEmpty());
  EXPECT_TRUE(translationPieces(voice, TranslateScope::summary).isEmpty());
  // The blank title must give no line, and the points are trimmed before the dash is put in front.
  voice.summary = VoiceSummary{u"e"_s, 1, u"  "_s, {u" first "_s, u"second"_s}, false};
  EXPECT_EQ(translationPieces(voice, TranslateScope::summary), QStringList{u"- first\n- second"_s});
  // A long spaceless text: pieces of 3000 characters at most, nothing lost.
  voice.transcript = transcriptOf({seg(0, 1000, QString(7000, u'w'))});
  const QStringList pieces = translationPieces(voice, TranslateScope::transcript);
  ASSERT_EQ(pieces.size(), 3);
  qsizetype total = 0;
  for (const QString &p : pieces) {
    EXPECT_LE(p.size(), 3000);
    total += p.size();
  }
  // The 7 is the length of "[0:00] ", which opens the line and counts towards the limit. The 7007
  // characters therefore need three pieces, and an equal total shows that no separator was added
  // or lost.
  EXPECT_EQ(total, 7000 + 7);
  EXPECT_EQ(transcriptLanguageCode(voice), u"en"_s);
}

TEST(VoiceHelpers, TakesTitlesAndPrompts) {
  Attachment voice(0, QString(64, u'a'), QByteArray(32, 'k'), u"audio/mp4"_s, 10, std::nullopt, VoiceAttachment{});
  // Six takes fill the list to its limit. The next one repeats kind and time 3, so it replaces
  // that take and moves to the end instead of pushing another out.
  for (qint64 at = 1; at <= 6; ++at) voice = withTake(voice, WrittenPost{VoiceTakeKind::x, u"t"_s, u"e"_s, at, {}});
  voice = withTake(voice, WrittenPost{VoiceTakeKind::x, u"again"_s, u"e"_s, 3, {}});
  QList<qint64> ats;
  for (const WrittenPost &p : voice.voice()->takes) ats.append(p.at);
  EXPECT_EQ(ats, (QList<qint64>{1, 2, 4, 5, 6, 3}));
  EXPECT_EQ(voice.voice()->takes.last().text, u"again"_s);
  // Time 9 matches no earlier take, so this is a seventh entry and the one at 1 drops off the
  // front.
  voice = withTake(voice, WrittenPost{VoiceTakeKind::linkedin, u"new"_s, u"e"_s, 9, {}});
  EXPECT_EQ(voice.voice()->takes.size(), 6);
  EXPECT_EQ(voice.voice()->takes.first().at, 2);

  VoiceAttachment v;
  EXPECT_EQ(voiceNoteTitle(u"Note title"_s, v), u"Note title"_s);
  v.summary = VoiceSummary{u"e"_s, 1, u" Standup "_s, {}, false};
  EXPECT_EQ(voiceNoteTitle(u"Note title"_s, v), u"Standup"_s);
  const VoiceSummary renamed = renameSummary(*v.summary, u"Retro"_s);
  EXPECT_TRUE(renamed.named);
  EXPECT_EQ(renamed.title, u"Retro"_s);
  // The fields other than the title and its flag are carried over from the old summary.
  EXPECT_EQ(renamed.at, 1);

  EXPECT_TRUE(postPrompt(VoiceTakeKind::x, std::nullopt).startsWith(u"Write one post for X (Twitter)"_s));
  // The fixed prompts take no notice of an instruction.
  EXPECT_TRUE(postPrompt(VoiceTakeKind::linkedin, u"ignored"_s).endsWith(u"none of \"excited to share\"."_s));
  EXPECT_EQ(postPrompt(VoiceTakeKind::custom, u"  shorter  "_s), u"shorter"_s);
  EXPECT_EQ(postPrompt(VoiceTakeKind::custom, std::nullopt), QString());
}

TEST(VoiceHelpers, RecognisedWordsBecomeSegmentsAtSentenceEndsOrAfterTwelveSeconds) {
  // The first two cases end by a sentence mark, one behind a trailing blank and one full-width.
  // The last two have no mark and differ by 1 ms around the 12000 ms limit.
  struct Case {
    QList<RecognisedWord> words;
    bool ends;
  } cases[] = {
      {{{u"Hello"_s, 0, 100}, {u"there. "_s, 100, 200}}, true},
      {{{u"本当"_s, 0, 100}, {u"ですか？"_s, 100, 200}}, true},
      {{{u"and"_s, 0, 100}, {u"so"_s, 11000, 11999}}, false},
      {{{u"and"_s, 0, 100}, {u"so"_s, 11000, 12000}}, true},
  };
  for (const Case &c : cases) EXPECT_EQ(segmentEndsAfter(c.words), c.ends);

  // Joined with a space, the words still have blanks at both ends, which are trimmed. The
  // segment's times are 40, from the first word, and 200, from the last.
  QList<RecognisedWord> words{{u" Hello"_s, 40, 100}, {u"there. "_s, 100, 200}};
  QList<TranscriptSegment> segments;
  flushWordsToSegment(words, segments);
  EXPECT_TRUE(words.isEmpty());
  ASSERT_EQ(segments.size(), 1);
  EXPECT_EQ(segments[0], seg(40, 200, u"Hello there."_s));
  // A blank word is removed without giving a segment, and the second flush then meets an empty
  // list; the count has to stay at 1 through both.
  words = {{u" "_s, 300, 400}};
  flushWordsToSegment(words, segments);
  flushWordsToSegment(words, segments);
  EXPECT_TRUE(words.isEmpty());
  EXPECT_EQ(segments.size(), 1);
}

}  // namespace
}  // namespace tuvo
