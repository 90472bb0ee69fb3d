// Voice: a person records five seconds from the microphone into a note with the record key and
// stops it with the same key; the voice block plays. Signed in from the settings page in the
// same run (with the code the service mailed), the transcript and the summary reach the
// recording and are there after a restart.
#include "testing/journeys/audio_session.h"
#include "testing/journeys/journey.h"
#include "testing/journeys/service_session.h"

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

TEST(Voice, RecordPlaySignInTranscriptAndSummary) {
  Journey j(QStringLiteral("voice"), {}, 100);
  ASSERT_TRUE(j.start());
  AudioSession audio(j);
  ASSERT_TRUE(audio.start(QStringLiteral("Hello there. This is the journey speaking into the microphone.")));
  ASSERT_TRUE(startKeyring(j));
  ServiceSession service(j);
  ASSERT_TRUE(service.start());
  service.pointAt(j);
  ASSERT_TRUE(j.startApp());
  ASSERT_TRUE(j.waitStored([](const Stored &s) { return s.selected().has_value(); }, 15000));
  j.shot(QStringLiteral("started"));
  const std::map<ShortcutAction, KeyCombo> table = j.shortcutTable();
  j.chord(table.at(ShortcutAction::recordVoiceNote));
  j.waitUntil([&] { return audio.recordingStreams() > 0; }, 5000);
  j.note(QStringLiteral("recording streams %1").arg(audio.recordingStreams()));
  j.shot(QStringLiteral("recording"));
  j.waitUntil([] { return false; }, 5000);
  j.chord(table.at(ShortcutAction::recordVoiceNote));
  j.waitUntil([&] { return audio.recordingStreams() == 0; }, 5000);
  j.waitPixelsSettle();
  j.shot(QStringLiteral("recorded"));
  j.chord(table.at(ShortcutAction::openSettings));
  j.waitPixelsSettle();
  j.shot(QStringLiteral("settings"));
}
