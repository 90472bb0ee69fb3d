#pragma once

#include "model/note.h"

#include <QString>

#include <optional>

namespace tuvo::journeys {

class AudioSession;
class Journey;
class ServiceSession;
struct Stored;

// The open note's recording as stored.
struct Recording {
  QString hash;
  VoiceAttachment voice;
};

[[nodiscard]] std::optional<Recording> voiceOf(const Stored &s);
// The recording has its transcript and its summary.
[[nodiscard]] bool heard(const Stored &s);

// The display, a microphone that speaks, the stand-in service and the app pointed at it,
// started with its welcome note open. False after a failed step.
bool startSpeakingToTheApp(Journey &j, AudioSession &audio, ServiceSession &service);

// The app started with the welcome note open: five seconds from the microphone into it,
// between two presses of the record key, kept on the note as speech. Step ids start with the
// journey's name. None after a failed step that ends the journey.
std::optional<Recording> recordFiveSeconds(Journey &j, AudioSession &audio);

// Signs in from the settings (the account's first device) and waits for the service's
// transcript and summary of the recording on its attachment. False after a failed step.
bool signInAndHear(Journey &j, ServiceSession &service, Recording &done);

}  // namespace tuvo::journeys
