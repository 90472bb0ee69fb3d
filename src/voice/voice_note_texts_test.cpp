/*
 * Compares the voice note texts with literal strings, mostly on tile data from one small builder.
 * Several tests change the same data step by step and leave earlier fields set, so their order
 * matters: a later expectation often shows which of two fields wins.
 */
#include "voice/voice_note_texts.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The length of 125000 ms is the "2:05" in the expected strings. Noise, position and failure stay
// unset, as for a recording that is not loaded in the player.
VoiceNoteTileData recording(VoiceChipState state, bool summary, bool transcript) {
  VoiceNoteTileData d;
  d.durationMs = 125'000;
  d.chipState = state;
  if (summary) d.summaryTitle = u"Standup notes"_s;
  d.hasTranscript = transcript;
  return d;
}

TEST(VoiceNoteTextsTest, TitleAndAnnouncementFollowTheChipState) {
  const auto done = recording(VoiceChipState::done, true, true);
  EXPECT_EQ(voiceNoteTitle(done), u"Standup notes"_s);
  EXPECT_EQ(voiceNoteAccessibleLabel(done), u"Standup notes, voice note, 2:05"_s);
  // The summary title is still present here; the running state alone brings back the generic
  // title. The label then drops its "voice note" part, because the title already says it, and
  // gains the status.
  const auto summarising = recording(VoiceChipState::summarising, true, true);
  EXPECT_EQ(voiceNoteTitle(summarising), u"Voice note"_s);
  EXPECT_EQ(voiceNoteAccessibleLabel(summarising), u"Voice note, 2:05, Summarising…"_s);
  EXPECT_EQ(voiceNoteTitle(recording(VoiceChipState::idle, true, true)), u"Standup notes"_s);
}

TEST(VoiceNoteTextsTest, StatusAndHintTable) {
  // States whose words depend on the transcript appear twice, once with and once without it. The
  // summarising status is checked in the test above.
  const struct {
    VoiceChipState state;
    bool summary, transcript;
    std::optional<QString> status;
    QString hint;
  } cases[] = {
      {VoiceChipState::done, true, true, std::nullopt, u"Open the summary and transcript"_s},
      {VoiceChipState::idle, false, false, std::nullopt, u"Open this recording"_s},
      {VoiceChipState::transcribing, false, false, u"Transcribing…"_s, u"Open this recording"_s},
      {VoiceChipState::waiting, false, false, u"Waiting to connect"_s, u"Open this recording"_s},
      {VoiceChipState::retrying, false, false, u"Trying again soon"_s, u"Open this recording"_s},
      {VoiceChipState::failed, false, true, u"Couldn't summarise"_s, u"Open the transcript"_s},
      {VoiceChipState::failed, false, false, u"Couldn't transcribe"_s, u"Try transcribing again"_s},
      {VoiceChipState::outOfMinutes, false, false, u"Out of minutes"_s, u"Open this recording"_s},
      {VoiceChipState::needsConsent, false, false, u"Turn on transcription"_s, u"Turn transcription on in Settings"_s},
      {VoiceChipState::needsAccount, false, false, u"Turn on transcription"_s, u"Choose transcription in Settings"_s},
      {VoiceChipState::needsAccount, false, true, u"Transcript ready"_s, u"Open the transcript"_s},
  };
  for (const auto &c : cases) {
    const auto d = recording(c.state, c.summary, c.transcript);
    // The enum class has no stream output of its own, so the number is printed to point to the
    // failing row.
    EXPECT_EQ(voiceNoteStatusText(d), c.status) << int(c.state);
    EXPECT_EQ(voiceNoteOpenHint(d), c.hint) << int(c.state);
  }
}

TEST(VoiceNoteTextsTest, NoiseTextOnlyWithoutStatus) {
  auto d = recording(VoiceChipState::done, false, true);
  EXPECT_FALSE(voiceNoteMetaText(d)) << "no noise remover: nothing";
  // 0.427 gives 42.7, and the expected 42% pins rounding down; rounding to nearest would give 43%.
  d.noise = VoiceTileNoise{VoiceTileNoise::Stage::removing, 0.427};
  EXPECT_EQ(voiceNoteMetaText(d), u"Removing noise · 42%"_s);
  EXPECT_TRUE(voiceNoteMetaIsBusy(d));
  // The progress of 0.427 is still set, which shows that the downloading text ignores it.
  d.noise->stage = VoiceTileNoise::Stage::downloading;
  EXPECT_EQ(voiceNoteMetaText(d), u"Removing noise…"_s);
  d.noise->stage = VoiceTileNoise::Stage::on;
  EXPECT_FALSE(voiceNoteMetaText(d));
  EXPECT_FALSE(voiceNoteMetaIsBusy(d));
  // NaN passes through neither the text nor the cast: it counts as no progress.
  d.noise = VoiceTileNoise{VoiceTileNoise::Stage::removing, std::numeric_limits<double>::quiet_NaN()};
  EXPECT_EQ(voiceNoteMetaText(d), u"Removing noise · 0%"_s);
  // The noise stage is still removing, so this proves precedence and not merely the absence of
  // noise.
  d.chipState = VoiceChipState::outOfMinutes;
  EXPECT_EQ(voiceNoteMetaText(d), u"Out of minutes"_s) << "the status text wins";
}

TEST(VoiceNoteTextsTest, TimePlayLabelAndSeek) {
  auto d = recording(VoiceChipState::done, false, false);
  EXPECT_EQ(voiceNoteTimeText(d), u"2:05"_s);
  d.position = 0.5;
  // Half of 125 seconds is 62.5, and the half second is dropped.
  EXPECT_EQ(voiceNoteTimeText(d), u"1:02 / 2:05"_s);
  // Out of range on purpose: the fraction is clamped to 1, so the played time equals the total.
  d.position = 7.0;
  EXPECT_EQ(voiceNoteTimeText(d), u"2:05 / 2:05"_s);

  EXPECT_EQ(voicePlayButtonLabel(d), u"Play"_s);
  // From here on nothing is cleared: opening is set over a failure, then playing over both, and
  // each new label shows that the later field outranks the earlier ones.
  d.failure = VoiceTilePlaybackFailure::notDownloaded;
  EXPECT_EQ(voicePlayButtonLabel(d), u"Couldn't download. Try again"_s);
  d.failure = VoiceTilePlaybackFailure::unreadable;
  EXPECT_EQ(voicePlayButtonLabel(d), u"Couldn't play this recording"_s);
  d.opening = true;
  EXPECT_EQ(voicePlayButtonLabel(d), u"Cancel"_s);
  d.playing = true;
  EXPECT_EQ(voicePlayButtonLabel(d), u"Pause"_s);

  EXPECT_EQ(voiceSeekFraction(160, 160), 1.0);
  EXPECT_EQ(voiceSeekFraction(-5, 160), 0.0);
  // A quarter is exact in binary, so plain equality is enough for these doubles.
  EXPECT_EQ(voiceSeekFraction(40, 160), 0.25);
  EXPECT_EQ(voiceSeekFraction(40, 0), 0.0);
}

TEST(VoiceNoteTextsTest, MenuOffersMovesOnlyWhenGiven) {
  // Reduces the items to their values, so presence and order are compared apart from the labels.
  auto values = [](const QList<VoiceNoteMenuItem> &items) {
    QStringList out;
    for (const auto &i : items) out.append(i.value);
    return out;
  };
  EXPECT_EQ(values(voiceNoteMenuItems(false, false)), (QStringList{u"open"_s, u"remove"_s}));
  EXPECT_EQ(values(voiceNoteMenuItems(true, true)), (QStringList{u"open"_s, u"up"_s, u"down"_s, u"remove"_s}));
  // With Move up left out, Move down takes index 1, right after Open.
  EXPECT_EQ(voiceNoteMenuItems(false, true)[1].label, u"Move down"_s);
}

}  // namespace
}  // namespace tuvo
