#pragma once

// The texts a model receives: the system prompt, the envelope that packs the earlier chat, the
// chosen notes and the question, and the texts of translating a recording part by part.
#include "ai/chats/chat.h"
#include "ai/model_option.h"
#include "attachments/voice_helpers.h"
#include "core/time/instant.h"
#include "model/voice_note_text.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <chrono>
#include <optional>

namespace tuvo {

class Note;
struct Language;
struct VoiceAttachment;

// What a provider receives.
struct AnswerRequest {
  QString question;
  QList<ContextNote> notes;
  QList<ChatMessage> history;
  Instant at;
};

// The local date: 2026-03-07.
[[nodiscard]] QString formatIsoDate(Instant at, const QTimeZone &zone = QTimeZone::systemTimeZone());
[[nodiscard]] QString assistantSystemPrompt(Instant at, const QTimeZone &zone = QTimeZone::systemTimeZone());
[[nodiscard]] QString buildAnswerEnvelope(const AnswerRequest &request,
                                          const QTimeZone &zone = QTimeZone::systemTimeZone());
// "<notes", "</note", "<history", "<message" and their closing forms, in any case, lose their
// angle bracket to "‹", so that read text cannot close or open an envelope element.
[[nodiscard]] QString escapeEnvelopeTags(const QString &text);

// The instructions for one part (from 1) of a translation.
[[nodiscard]] QString translationPartPrompt(TranslateScope scope, const Language &language, int part, int partCount);
// The reply cleaned, or none when it did not come back whole: the same number of "- " lines and
// the same time stamps in the same order as the source part.
[[nodiscard]] std::optional<QString> checkTranslatedPart(const QString &sourcePart, const QString &reply);
// The "[m:ss]" or "[h:mm:ss]" stamps at line starts, in order.
[[nodiscard]] QList<std::chrono::seconds> parseTimestampList(QStringView text);
// One stamp such as "[1:05]" or "[1:02:03]"; none when it is not one.
[[nodiscard]] std::optional<std::chrono::seconds> parseTimestamp(QStringView stamp);
// The answer messages of a finished translation, one a part, a millisecond apart.
[[nodiscard]] QList<ChatMessage> translationMessages(const Note &note, const VoiceAttachment &voice,
                                                     const QStringList &translatedParts, const ModelOption &option,
                                                     Instant at);

// Where a recap's material goes, by the option's route: "Tuvo AI sends the notes, tasks and
// voice notes from this week through …".
[[nodiscard]] QString recapConsentText(const ModelOption &option, const QString &periodKindName);

}  // namespace tuvo
