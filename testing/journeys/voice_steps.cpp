/*
 * Drives the voice-note part of a journey through the app's own keys and settings, and judges the
 * outcome mainly by what the app has stored. The three step functions build on each other: the
 * session is started, a recording is made in the open note, then signing in brings its transcript
 * and summary. Stored snapshots are read through voiceOf, which heard builds on. A failed step
 * that later ones depend on returns early.
 */
#include "testing/journeys/voice_steps.h"

#include "testing/journeys/audio_session.h"
#include "testing/journeys/journey.h"
#include "testing/journeys/service_session.h"
#include "testing/journeys/sign_in_steps.h"

#include <algorithm>

namespace tuvo::journeys {

// Takes the first voice attachment of the selected note, so a second recording in the same note
// goes unseen. The result is a copy and outlives the snapshot it came from.
std::optional<Recording> voiceOf(const Stored &s) {
  const std::optional<Note> note = s.selected();
  if (!note) return std::nullopt;
  for (const Attachment &a : (*note)->attachments)
    if (const VoiceAttachment *v = a.voice()) return Recording{a.hash(), *v};
  return std::nullopt;
}

// An empty transcript or a summary without points does not count as arrived.
bool heard(const Stored &s) {
  const std::optional<Recording> r = voiceOf(s);
  return r && r->voice.transcript && !r->voice.transcript->segments.isEmpty() && r->voice.summary &&
         !r->voice.summary->points.isEmpty();
}

bool startSpeakingToTheApp(Journey &j, AudioSession &audio, ServiceSession &service) {
  // The chain stops at the first failure, and the app starts only once the microphone and the
  // service are up.
  if (!j.start() || !audio.start(QStringLiteral("Hello there. This is the journey speaking into the microphone.")) ||
      !service.start())
    return false;
  service.pointAt(j);
  if (!j.startApp()) return false;
  return j.step(j.name() + QStringLiteral(".note-open"),
                j.waitStored([](const Stored &s) { return s.selected().has_value(); }, 15000),
                QStringLiteral("no note open at the start"));
}

std::optional<Recording> recordFiveSeconds(Journey &j, AudioSession &audio) {
  const QString id = j.name() + u'.';
  const std::map<ShortcutAction, KeyCombo> table = j.shortcutTable();
  // Also guards the at() calls below, which throw for a missing key.
  if (!j.step(id + QStringLiteral("record-key"), table.count(ShortcutAction::recordVoiceNote) == 1,
              QStringLiteral("no record key in the table")))
    return std::nullopt;
  j.chord(table.at(ShortcutAction::recordVoiceNote));
  const bool recording = j.waitUntil([&] { return audio.recordingStreams() > 0; }, 5000);
  // Counted from when the stream was seen, not from the key press.
  const qint64 startedAt = j.elapsedMs();
  j.shot(QStringLiteral("recording"));
  if (!j.step(id + QStringLiteral("record-starts"), recording, QStringLiteral("nothing records from the microphone")))
    return std::nullopt;
  j.waitUntil([&] { return j.elapsedMs() - startedAt >= 5000; }, 6000);
  j.chord(table.at(ShortcutAction::recordVoiceNote));
  const bool stopped = j.waitUntil([&] { return audio.recordingStreams() == 0; }, 5000);
  // How long the microphone was open as seen from here. The test microphone is a pipe that its
  // feeder fills in real time; a sound server that fell behind on a loaded core finds up to the
  // pipe's 64 KiB (2 s of its 16 kHz sound) waiting when the recording starts, and the recording
  // rightly holds that much more than the time it was open.
  const qint64 openMs = j.elapsedMs() - startedAt;
  // Two bytes a sample: 65536 * 1000 / 32000 = 2048 ms. With the microphone open for 5100 ms, a
  // recording of up to 8148 ms passes.
  constexpr qint64 kPipeBacklogMs = 65536 * 1000 / (16000 * 2);
  j.step(id + QStringLiteral("record-stops"), stopped, QStringLiteral("the microphone is still recorded"));
  const bool kept = j.waitStored([](const Stored &s) { return voiceOf(s).has_value(); }, 10000);
  const Recording recorded = kept ? voiceOf(j.stored()).value_or(Recording{}) : Recording{};
  const qint64 length = recorded.voice.durationMs;
  // Speech makes a waveform; silence, or no sound at all, a flat one.
  int loud = 0;
  // Where char is signed, a peak of 200 would read as -56 and be missed without the cast.
  for (const char peak : recorded.voice.peaks.value_or(QByteArray())) loud += quint8(peak) > 10;
  j.waitPixelsSettle();
  j.shot(QStringLiteral("recorded"));
  if (!j.step(id + QStringLiteral("recording-kept"), kept, QStringLiteral("no voice attachment on the note")))
    return std::nullopt;
  // This check and the next are reported without ending the journey; the recording is returned
  // either way.
  j.step(id + QStringLiteral("five-seconds"), length >= 4500 && length <= std::max<qint64>(7000, openMs + kPipeBacklogMs + 1000),
         QStringLiteral("the recording is %1 ms long, the microphone was open for %2 ms").arg(length).arg(openMs));
  j.step(id + QStringLiteral("heard-the-microphone"), loud >= 20,
         QStringLiteral("%1 of the waveform's peaks are above silence").arg(loud));
  return recorded;
}

bool signInAndHear(Journey &j, ServiceSession &service, Recording &done) {
  QString passphrase;
  if (!signInFromSettings(j, service, QStringLiteral("ann@example.org"), true, passphrase)) return false;
  const bool arrived = j.waitStored(heard, 20000);
  j.waitPixelsSettle();
  j.shot(QStringLiteral("transcribed"));
  if (!j.step(j.name() + QStringLiteral(".transcript-and-summary"), arrived,
              QStringLiteral("no transcript and summary on the recording")))
    return false;
  // Written only on success; after a failure the caller's value is untouched.
  done = voiceOf(j.stored()).value_or(Recording{});
  return true;
}

}  // namespace tuvo::journeys
