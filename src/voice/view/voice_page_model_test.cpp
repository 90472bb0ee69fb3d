/*
 * Feeds the voice page's pure functions small hand-built inputs and compares the results with
 * exact texts, offsets and times. Transcripts come from three helpers: one makes a segment, one
 * makes ready paragraphs and one makes segment groups. The last two space their items 10000 ms
 * apart, so an expected time of 20000 points at index 2. The tests share no state and can run in
 * any order.
 */
#include "voice/view/voice_page_model.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// The text is read as UTF-8, and leaving out the last argument gives a segment without a speaker.
TranscriptSegment seg(qint64 s, qint64 e, const char *t, std::optional<qint64> sp = std::nullopt) {
  return {s, e, QString::fromUtf8(t), sp};
}

// Fills in just the text and a start of index × 10000. Segments stay empty and no speaker is set,
// so tests built on this exercise functions that work from paragraph text.
QList<TranscriptParagraph> paragraphsOf(const QStringList &texts) {
  QList<TranscriptParagraph> out;
  for (qsizetype i = 0; i < texts.size(); ++i) out.append({{}, texts[i], std::nullopt, false, i * 10000});
  return out;
}

TEST(VoicePauseRanges, GapsOverOneAndAHalfSeconds) {
  // The gap runs from 2000 to 5000, which is 3000 ms. Taking 300 ms off each end leaves 2300 to
  // 4700.
  const auto ranges = pauseRanges({seg(0, 2000, "a"), seg(5000, 6000, "b")});
  ASSERT_EQ(ranges.size(), 1);
  EXPECT_EQ(ranges[0].start, 2300);
  EXPECT_EQ(ranges[0].end, 4700);
  // A gap of exactly 1500 ms yields no range: the limit itself is excluded.
  EXPECT_TRUE(pauseRanges({seg(0, 2000, "a"), seg(3500, 4000, "b")}).isEmpty());
}

TEST(VoiceTranscriptSearch, CaseBlindNonOverlappingInParagraphOrder) {
  const auto paragraphs = paragraphsOf({u"The plan is a Plan"_qs, u"no hits"_qs, u"PLAN b"_qs});
  const auto r = searchTranscript(paragraphs, u"  plan "_qs);
  // The query is trimmed before searching, so the length counts the four letters of "plan" and not
  // the spaces typed around them.
  EXPECT_EQ(r.queryLength, 4);
  // Paragraph 1 has no hit, yet the last match still carries index 2: indexes refer to the list
  // passed in, not to the paragraphs that matched.
  EXPECT_EQ(r.matches, (QList<TranscriptMatch>{{0, 4}, {0, 14}, {2, 0}}));

  const auto aa = searchTranscript(paragraphsOf({u"aaaa"_qs}), u"aa"_qs);
  // After the hit at 0 the search resumes at 2, so the overlapping "aa" at offset 1 is not
  // reported.
  EXPECT_EQ(aa.matches, (QList<TranscriptMatch>{{0, 0}, {0, 2}}));

  // A field of blanks trims to nothing and gives no matches, where an empty search string would
  // otherwise match at every position.
  EXPECT_TRUE(searchTranscript(paragraphs, u"   "_qs).matches.isEmpty());
  EXPECT_EQ(searchTranscript(paragraphs, u"   "_qs).queryLength, 0);

  // U+0130 lower-cases to two units: offsets there would fall on the wrong letters.
  const auto longer = searchTranscript(paragraphsOf({u"\u0130stanbul plan"_qs, u"plan"_qs}), u"plan"_qs);
  EXPECT_EQ(longer.matches, (QList<TranscriptMatch>{{1, 0}}));
}

TEST(VoiceTranscriptSearch, StepWrapsBothWays) {
  EXPECT_EQ(steppedMatch(2, 1, 3), 0);
  // Going back from 0 must land on 2. In C++ a plain -1 % 3 stays -1, which would be no valid
  // index.
  EXPECT_EQ(steppedMatch(0, -1, 3), 2);
  EXPECT_EQ(steppedMatch(0, 1, 3), 1);
}

TEST(VoiceStatusMessageTable, EveryProcessingState) {
  VoiceAttachment none;
  VoiceAttachment transcribed;
  // The transcript is present but has no segments, which is enough here to stand for a recording
  // that was transcribed.
  transcribed.transcript = Transcript{};
  int retried = 0;
  const std::function<void()> retry = [&] { ++retried; };
  struct Case {
    VoiceChipState state;
    const VoiceAttachment *rec;
    bool summary;
    const char *text;  // nullptr: no message
    const char *button;
    bool busy;
  };
  // Each row gives the state, the recording and the chosen section, then the expected text, button
  // and busy flag. The two failed rows differ in recording and section, and expect different texts
  // and buttons.
  const Case cases[] = {
      {VoiceChipState::transcribing, &transcribed, false, "Transcribing…", nullptr, true},
      {VoiceChipState::summarising, &none, true, "Summarising…", nullptr, true},
      {VoiceChipState::waiting, &none, false, "Waiting to connect…", nullptr, false},
      {VoiceChipState::retrying, &none, false, "Transcription failed. Retrying soon…", nullptr, false},
      {VoiceChipState::failed, &none, false, "Couldn't transcribe this recording.", "Retry", false},
      {VoiceChipState::failed, &transcribed, true, "Couldn't summarise this recording.", "Try summary again", false},
      {VoiceChipState::done, &transcribed, true, "No summary yet.", nullptr, false},
      {VoiceChipState::idle, &none, false, "No transcript yet.", nullptr, false},
      {VoiceChipState::needsAccount, &transcribed, false, nullptr, nullptr, false},
  };
  for (const auto &c : cases) {
    const auto m = voiceStatusMessage(c.state, *c.rec, c.summary, u"Service down"_qs, retry);
    // A null text expects no message at all; the checks below would read an empty optional, so the
    // row ends here.
    if (!c.text) {
      EXPECT_FALSE(m.has_value());
      continue;
    }
    // ASSERT leaves the test when the message is absent, before it is dereferenced. The streamed
    // text tells which row failed.
    ASSERT_TRUE(m.has_value()) << c.text;
    EXPECT_EQ(m->text, QString::fromUtf8(c.text));
    EXPECT_EQ(m->busy, c.busy) << c.text;
    EXPECT_EQ(m->actionLabel.has_value(), c.button != nullptr) << c.text;
    // Rows with a button are the failed ones, and these must pass the failure text on as the
    // detail.
    if (c.button) {
      EXPECT_EQ(*m->actionLabel, QString::fromUtf8(c.button));
      EXPECT_EQ(m->detail, u"Service down"_qs);
    }
  }
  // Without a retry action (no open note) the button is absent.
  EXPECT_FALSE(voiceStatusMessage(VoiceChipState::failed, none, false, std::nullopt, {})->actionLabel);
}

TEST(VoiceAskReason, InOrder) {
  VoiceAttachment empty;
  // Present but without segments: for asking, this counts as having no transcript, and the
  // processing state then picks the reason.
  empty.transcript = Transcript{};
  VoiceAttachment spoken;
  spoken.transcript = Transcript{};
  spoken.transcript->segments = {seg(0, 1000, "hi")};
  // The hidden note is reported even though this recording has a usable transcript and is done, so
  // that check comes first.
  EXPECT_EQ(voiceAskUnavailableReason(true, spoken, VoiceChipState::done), u"Tuvo AI doesn't read hidden notes"_qs);
  EXPECT_FALSE(voiceAskUnavailableReason(false, spoken, VoiceChipState::done));
  EXPECT_EQ(voiceAskUnavailableReason(false, empty, VoiceChipState::waiting), u"Ask once the transcript is ready"_qs);
  EXPECT_EQ(voiceAskUnavailableReason(false, empty, VoiceChipState::done), u"Ask needs a transcript"_qs);
}

TEST(VoiceHeaderLine, YearOnlyWhenNotThisYear) {
  // Built in the system's own zone because the header prints local time; the expected 9:05 then
  // does not depend on where the test runs.
  const QDateTime created(QDate(2026, 2, 3), QTime(9, 5), QTimeZone::systemTimeZone());
  const qint64 d = (2 * 60 + 31) * 1000;
  EXPECT_EQ(voiceHeaderLine(created, d, QDate(2026, 6, 1)), u"Tue 3 Feb · 9:05 · 2:31"_qs);
  EXPECT_EQ(voiceHeaderLine(created, d, QDate(2027, 1, 1)), u"Tue 3 Feb 2026 · 9:05 · 2:31"_qs);
  // 3605 seconds is one hour and five seconds: hours appear once needed, and minutes are then
  // padded to two digits.
  EXPECT_EQ(voiceHeaderLine(std::nullopt, 3605000, QDate(2026, 1, 1)), u"1:00:05"_qs);
}

TEST(VoiceTranscriptParagraphs, SpeakersAndLanguage) {
  Transcript t;
  // The first two segments share a speaker and form one paragraph. The blank last segment adds
  // none, hence two paragraphs from four segments.
  t.segments = {seg(0, 2000, "a ", 0), seg(2500, 4000, "b", 0), seg(6000, 8000, "c", 1), seg(9000, 9500, "  ", 1)};
  const auto ps = transcriptParagraphs(t);
  ASSERT_EQ(ps.size(), 2);
  // Two spaces: the one ending "a " and the one put between segments. Segment texts are joined
  // untrimmed.
  EXPECT_EQ(ps[0].text, u"a  b"_qs);
  EXPECT_EQ(ps[0].speaker, 0);
  EXPECT_TRUE(ps[0].showSpeaker);
  EXPECT_EQ(ps[1].start, 6000);
  EXPECT_TRUE(ps[1].showSpeaker);
  // 5999 lies in the silence after the first paragraph's last segment ended at 4000, and still
  // belongs to that paragraph until the next one starts.
  EXPECT_EQ(paragraphAt(ps, 5999), 0);
  EXPECT_EQ(paragraphAt(ps, 6000), 1);
  t.segments = {seg(0, 1000, "x", 0), seg(1000, 2000, "y", 0)};
  // Both segments carry speaker 0, but with a single speaker the paragraph drops it.
  EXPECT_FALSE(transcriptParagraphs(t)[0].speaker);

  EXPECT_EQ(transcriptLanguageName(u"en-US"_qs), u"English"_qs);
  // Neither letter case nor an underscore in place of the hyphen hinders the lookup.
  EXPECT_EQ(transcriptLanguageName(u"ZH_cn"_qs), u"Chinese"_qs);
  EXPECT_EQ(transcriptLanguageName(u"sv-SE"_qs), u"sv-SE"_qs);
}

TEST(VoicePlaybackSpeed, CyclesAndLabels) {
  EXPECT_EQ(nextPlaybackSpeed(1.0), 1.5);
  EXPECT_EQ(nextPlaybackSpeed(1.5), 2.0);
  EXPECT_EQ(nextPlaybackSpeed(2.0), 1.0);
  // A speed outside the list goes back to 1.0, not up to the next higher one.
  EXPECT_EQ(nextPlaybackSpeed(1.25), 1.0);
  EXPECT_EQ(playbackSpeedLabel(1.0), u"1×"_qs);
  EXPECT_EQ(playbackSpeedLabel(1.5), u"1.5×"_qs);
  EXPECT_EQ(playbackSpeedLabel(2.0), u"2×"_qs);
}

TEST(VoiceMoreMenu, RowsByCondition) {
  VoiceAttachment bare;
  auto ids = [](const QList<VoiceMoreRow> &rows) {
    QStringList out;
    for (const auto &r : rows) out.append(r.key());
    return out;
  };
  // With no summary, no paragraphs and all conditions false, the audio row is what remains.
  EXPECT_EQ(ids(voiceMoreRows(bare, {}, {})), QStringList{u"voice-more-audio"_qs});

  VoiceAttachment full;
  full.summary = VoiceSummary{u"e"_qs, 0, u"Title"_qs, {u"One"_qs}, false};
  full.transcript = Transcript{};
  const auto paragraphs = paragraphsOf({u"hello"_qs});
  // Positional, in the order of the struct's fields: save, transcribe again, regenerate, remove,
  // skip pauses.
  VoiceMoreConditions all{true, true, true, true, true};
  const auto rows = voiceMoreRows(full, paragraphs, all);
  EXPECT_EQ(ids(rows), (QStringList{u"voice-more-rename"_qs, u"voice-more-copy-summary"_qs,
                                    u"voice-more-copy-transcript"_qs, u"voice-more-audio"_qs, u"voice-more-skip"_qs,
                                    u"voice-more-again"_qs, u"voice-more-regenerate"_qs, u"voice-more-delete"_qs}));
  // Index 4 is the skip row in the list above; its tick comes from the last condition.
  EXPECT_TRUE(rows[4].checked);
  EXPECT_EQ(rows[4].group, 2);
  EXPECT_TRUE(rows.last().destructive);
  // No save action: no rename; no regenerate without a summary.
  full.summary.reset();
  // Regenerating is allowed here, yet its row is gone with the summary. The skip row stays
  // although skipPauses is false: that flag sets the tick, not the row's presence.
  EXPECT_EQ(ids(voiceMoreRows(full, paragraphs, {false, true, true, false, false})),
            (QStringList{u"voice-more-copy-transcript"_qs, u"voice-more-audio"_qs, u"voice-more-skip"_qs,
                         u"voice-more-again"_qs}));
}

TEST(VoiceSectionText, BulletsAndParagraphs) {
  VoiceAttachment v;
  v.summary = VoiceSummary{u"e"_qs, 0, u"Title"_qs, {u"One"_qs, u"Two"_qs}, false};
  EXPECT_EQ(voiceSectionText(v, {}, true), u"• One\n• Two"_qs);
  // Without paragraphs there is no text, even though a summary exists: one section does not fall
  // back to the other.
  EXPECT_FALSE(voiceSectionText(v, {}, false));
  // The empty middle paragraph is dropped and leaves no blank line behind.
  EXPECT_EQ(voiceSectionText(v, paragraphsOf({u"a"_qs, u""_qs, u"b"_qs}), false), u"a\nb"_qs);
}

TEST(VoiceNoiseTexts, RingCapAndAnnouncements) {
  EXPECT_EQ(noiseRingValue(1.0), 0.99);
  EXPECT_EQ(noiseRingValue(0.5), 0.5);
  // The spoken progress is not capped like the ring, so a value of 1.0 reads as 100%.
  EXPECT_EQ(noiseProgressAnnouncement(u"Removing noise"_qs, 1.0), u"Removing noise, 100%"_qs);
  // 42.6 is cut to 42, not rounded up to 43.
  EXPECT_EQ(noiseProgressAnnouncement(u"Downloading"_qs, 0.426), u"Downloading, 42%"_qs);
  EXPECT_TRUE(noiseProblemToast(NoiseProblem::couldNotDownload).canRetry);
  EXPECT_EQ(noiseProblemToast(NoiseProblem::couldNotDownload).text,
            u"Couldn't download noise removal. Check your connection."_qs);
  EXPECT_FALSE(noiseProblemToast(NoiseProblem::noSpace).canRetry);
  EXPECT_EQ(saveAudioNotice(VoiceExportOutcome::failed), u"Couldn't save the audio. Try again."_qs);
  EXPECT_FALSE(saveAudioNotice(VoiceExportOutcome::cancelled));
}

// One segment per group, lasting 1000 ms. The group's start is its index × 10000, which is the
// value a found moment returns.
QList<QList<TranscriptSegment>> groups(const QStringList &texts) {
  QList<QList<TranscriptSegment>> out;
  for (qsizetype i = 0; i < texts.size(); ++i) out.append({{i * 10000, i * 10000 + 1000, texts[i], std::nullopt}});
  return out;
}

TEST(VoiceMoments, ThresholdsTiesAndSubstrings) {
  // 5 keywords need 2, 6 need 3, 10 need 4.
  const QString five = u"alpha bravo charlie delta echo"_qs;
  EXPECT_EQ(momentOfText(five, groups({u"nothing"_qs, u"alpha and bravo"_qs})), 10000);
  EXPECT_FALSE(momentOfText(five, groups({u"alpha only"_qs})));
  const QString six = five + u" foxtrot"_qs;
  EXPECT_FALSE(momentOfText(six, groups({u"alpha bravo"_qs})));
  // Zero is a real moment, the start of the first group, and differs from having no moment.
  EXPECT_EQ(momentOfText(six, groups({u"alpha bravo charlie"_qs})), 0);
  const QString ten = six + u" golf hotel india juliet"_qs;
  EXPECT_FALSE(momentOfText(ten, groups({u"alpha bravo charlie"_qs})));
  EXPECT_EQ(momentOfText(ten, groups({u"x"_qs, u"alpha bravo charlie delta"_qs})), 10000);
  // The earliest of equal counts wins; "plan" counts inside "planning".
  EXPECT_EQ(momentOfText(u"budget plan"_qs, groups({u"no"_qs, u"budget planning"_qs, u"plan budget"_qs})), 10000);
  // One keyword never places a moment.
  EXPECT_FALSE(momentOfText(u"the budget"_qs, groups({u"budget"_qs})));
}

TEST(VoiceMoments, AnswerKeepsThreeSortedDistinct) {
  const auto gs = groups({u"launch date moved"_qs, u"hiring two engineers"_qs, u"budget review tuesday"_qs,
                          u"office move north"_qs, u"holiday party venue"_qs});
  const QString answer =
      u"The office move north is set. Budget review on tuesday, hiring two engineers.\nLaunch date moved; budget "
      "review again. Holiday party venue."_qs;
  // In reading order the clauses point at 30000, 20000, 10000, 0, 20000 and 40000. The first three
  // distinct ones are kept and then sorted, so 0 is left out although it is the earliest.
  EXPECT_EQ(answerMomentsOf(answer, gs), (QList<qint64>{10000, 20000, 30000}));
  EXPECT_TRUE(answerMomentsOf(answer, {}).isEmpty());
}

}  // namespace
}  // namespace tuvo
