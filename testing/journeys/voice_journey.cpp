// Voice: a person records five seconds from the microphone into a note with the record key and
// stops it with the same key; the voice block's play button plays it (a stream reaches the
// sound server, the block's position moves). Signed in from the settings page in the same run,
// with the code the service mailed, the recording's transcript and summary arrive on its
// attachment and are still there, and shown, after a restart.
#include "testing/journeys/audio_session.h"
#include "testing/journeys/journey.h"
#include "testing/journeys/service_session.h"
#include "testing/journeys/voice_steps.h"

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace voice_journey {

// Places in the window at its first size (600 by 720), the welcome note open.
const QRect kVoiceBlock(106, 452, 458, 60);
const QPoint kPlayButton(135, 481);
const QRect kVoiceTitle(165, 460, 120, 22);
const QRect kAccountButton(22, 670, 36, 36);  // the rail's foot: the profile's initial once signed in


TEST(Voice, RecordPlaySignInTranscriptAndSummary) {
  Journey j(QStringLiteral("voice"), {.session = true}, 85);
  AudioSession audio(j);
  ServiceSession service(j);
  ASSERT_TRUE(startSpeakingToTheApp(j, audio, service));
  ASSERT_TRUE(recordFiveSeconds(j, audio).has_value());

  // The block plays: a stream to the speakers, and its position moves.
  const QImage untitled = j.grab(kVoiceTitle);
  const QImage still = j.grab(kVoiceBlock);
  j.click(kPlayButton);
  const bool playing = j.waitUntil([&] { return audio.playingStreams() > 0; }, 5000);
  const QImage first = j.grab(kVoiceBlock);
  const bool moves = j.waitPixelsChange(still, kVoiceBlock, 3000, 30) &&
                     j.waitPixelsChange(first, kVoiceBlock, 3000, 10);
  j.shot(QStringLiteral("playing"));
  j.step(QStringLiteral("voice.plays"), playing, QStringLiteral("nothing reached the speakers"));
  j.step(QStringLiteral("voice.position-moves"), moves, QStringLiteral("the block looks as it did before play"));
  j.click(kPlayButton);
  j.waitUntil([&] { return audio.playingStreams() == 0; }, 5000);

  Recording done;
  ASSERT_TRUE(signInAndHear(j, service, done));
  const bool titledNow = j.waitPixelsChange(untitled, kVoiceTitle, 3000, 20);
  const QString engines = done.voice.transcript->engine + u' ' + done.voice.summary->engine;
  j.step(QStringLiteral("voice.by-the-service"), engines.count(u"stand-in") == 2,
         QStringLiteral("engines %1").arg(engines));
  j.step(QStringLiteral("voice.block-titled"), titledNow, QStringLiteral("the block's title did not change"));
  j.waitStoreQuiet();
  const QImage titled = j.grab(kVoiceTitle);

  const QImage account = j.grab(kAccountButton);

  // After a restart: still signed in (the keyring kept the session), and the transcript and the
  // summary still on the attachment and on the block while the account syncs again.
  ASSERT_EQ(j.endApp(), 0) << j.endDescription().toStdString();
  ASSERT_TRUE(j.startApp());
  j.waitPixelsSettle({}, 5000);
  const bool shown = j.waitUntil([&] { return j.grab(kVoiceTitle) == titled; }, 10000);
  j.shot(QStringLiteral("restarted"));
  j.step(QStringLiteral("voice.still-signed-in"), j.waitUntil([&] { return j.grab(kAccountButton) == account; }, 5000),
         QStringLiteral("the rail shows no profile after a restart"));
  j.step(QStringLiteral("voice.block-after-restart"), shown, QStringLiteral("the block no longer shows the summary's title"));
  const Stored again = j.stored();
  const std::optional<Recording> after = voiceOf(again);
  j.step(QStringLiteral("voice.kept-after-restart"),
         heard(again) && after->hash == done.hash && after->voice.summary->points == done.voice.summary->points,
         QStringLiteral("the transcript or the summary is gone after a restart"));
  EXPECT_EQ(j.endApp(), 0);
}

}  // namespace voice_journey
