#pragma once

// The written posts of a recording as the AI panel shows them: titles, the Earlier list and
// the texts of a failed writing.
#include "attachments/voice_records.h"
#include "voice/transcription/speech_failure.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace tuvo {

struct VoiceAttachment;

// "Create X post", "Create LinkedIn post", "Your own words…".
[[nodiscard]] QString voiceTakeChipLabel(VoiceTakeKind kind);
// The post card's and the Earlier row's title: a custom post goes by its instruction.
[[nodiscard]] QString voiceTakeTitle(VoiceTakeKind kind, const std::optional<QString> &instruction);

// "9:05" today; else "Tue 3 Feb", with " 2025" when not in `now`'s year. Local time.
[[nodiscard]] QString earlierTimeLabel(const QDateTime &at, const QDateTime &now);

// One row of the Earlier list. Only posts for now: chats join them when the assistant does.
struct EarlierItem {
  WrittenPost post;
  QString title;
  QString preview;  // one line: trimmed, blank runs folded
  qint64 at = 0;
};
// Newest first.
[[nodiscard]] QList<EarlierItem> earlierItems(const VoiceAttachment &voice);

// What the post card says when writing failed: the summariser's own message, the service's
// failure as the transcription texts word it, else a general sentence.
[[nodiscard]] QString postWriteErrorText(const std::exception_ptr &error, const SpeechFailureReader &failures);
inline constexpr char16_t kPostWriteFailed[] = u"That did not work. Try again in a moment.";

}  // namespace tuvo
