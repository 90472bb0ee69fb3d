/*
 * Checks the three outcomes: no transcript, a known code and an unknown code.
 */
#include "voice/speech/transcript_language.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TEST(TranscriptLanguage, ComesFromTheTranscriptsCodeOrIsNone) {
  VoiceAttachment voice;
  EXPECT_EQ(transcriptLanguage(voice), nullptr);
  Transcript transcript;
  transcript.lang = u"pt"_s;
  voice.transcript = transcript;
  // Asserted first, because two null results would compare equal on the next line and hide a
  // failed lookup.
  ASSERT_NE(transcriptLanguage(voice), nullptr);
  EXPECT_EQ(transcriptLanguage(voice), languageForCode(u"pt"));
  voice.transcript->lang = u"xx-unknown"_s;
  EXPECT_EQ(transcriptLanguage(voice), nullptr);
}

}  // namespace
}  // namespace tuvo
