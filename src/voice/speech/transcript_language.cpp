/*
 * Looks up the language of a transcript, with a missing code passed as an empty one, which matches
 * no language.
 */
#include "voice/speech/transcript_language.h"

#include "attachments/voice_helpers.h"

namespace tuvo {

const Language *transcriptLanguage(const VoiceAttachment &voice) {
  return languageForCode(transcriptLanguageCode(voice).value_or(QString()));
}

}  // namespace tuvo
