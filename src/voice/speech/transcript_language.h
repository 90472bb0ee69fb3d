#pragma once

#include "attachments/attachment.h"
#include "voice/speech/speech_languages.h"

namespace tuvo {

// The speech language of a recording's transcript; null without a transcript or for a code
// the table does not know.
[[nodiscard]] const Language *transcriptLanguage(const VoiceAttachment &voice);

}  // namespace tuvo
