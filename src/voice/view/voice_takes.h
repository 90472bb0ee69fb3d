#pragma once

// The written posts of a recording as the AI panel shows them: titles, the Earlier list and
// the texts of a failed writing.
#include "ai/chats/chat.h"
#include "attachments/voice_records.h"
#include "voice/speech/speech_languages.h"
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

// One row of the Earlier list: a written post, or a chat about the recording.
struct EarlierItem {
  WrittenPost post;
  std::optional<QString> chatId;  // set for a chat
  bool translation = false;       // a chat whose newest question is a translate command
  QString title;
  QString preview;  // one line: trimmed, blank runs folded
  qint64 at = 0;
};
// The posts and the given chats together, newest first.
[[nodiscard]] QList<EarlierItem> earlierItems(const VoiceAttachment &voice, const QList<Chat> &chats = {});

// The translate command of the chat's newest question, if it is one.
[[nodiscard]] std::optional<TranslateCommand> latestTranslateRequest(const Chat &chat);
// The chat's answer as one text: the run of answers that ends it, joined by line breaks.
[[nodiscard]] QString endingAnswersText(const Chat &chat);
// The Earlier row's preview of a chat: the first answer of the run that ends it; when it
// ends with a question, the last answer before; without answers, the last message.
[[nodiscard]] QString chatPreview(const Chat &chat);

// What the post card says when writing failed: the summariser's own message, the service's
// failure as the transcription texts word it, else a general sentence.
[[nodiscard]] QString postWriteErrorText(const std::exception_ptr &error, const SpeechFailureReader &failures);
inline constexpr char16_t kPostWriteFailed[] = u"That did not work. Try again in a moment.";

}  // namespace tuvo
