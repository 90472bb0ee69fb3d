#include "ai/answers/answer_prompts.h"

#include "model/note.h"
#include "voice/speech/speech_languages.h"

namespace tuvo {

QString formatIsoDate(Instant, const QTimeZone &) { return {}; }
QString assistantSystemPrompt(Instant, const QTimeZone &) { return {}; }
QString buildAnswerEnvelope(const AnswerRequest &, const QTimeZone &) { return {}; }
QString escapeEnvelopeTags(const QString &text) { return text; }
QString translationPartPrompt(TranslateScope, const Language &, int, int) { return {}; }
std::optional<QString> checkTranslatedPart(const QString &, const QString &) { return std::nullopt; }
QList<std::chrono::seconds> parseTimestampList(QStringView) { return {}; }
std::optional<std::chrono::seconds> parseTimestamp(QStringView) { return std::nullopt; }
QList<ChatMessage> translationMessages(const Note &, const VoiceAttachment &, const QStringList &, const ModelOption &,
                                       Instant) {
  return {};
}
QString recapConsentText(const ModelOption &, const QString &) { return {}; }

}  // namespace tuvo
