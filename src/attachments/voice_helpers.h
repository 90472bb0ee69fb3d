#pragma once

// Reading and changing the nested records of a voice attachment: speaker names, the texts
// to translate, suggested questions, written takes, renaming and recognised words.
#include "attachments/attachment.h"
#include "attachments/translate_scope.h"
#include "attachments/voice_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

inline constexpr qsizetype kTranslationPieceUnits = 3000;
inline constexpr qsizetype kSpeakerNameUnits = 40;

[[nodiscard]] QString speakerDisplayName(const Transcript &transcript, qint64 speaker);
// A blank name removes the speaker's name; a longer one keeps its first 40 characters.
[[nodiscard]] Transcript renameSpeaker(const Transcript &transcript, qint64 speaker, const QString &name);
[[nodiscard]] QString transcriptPlainText(const Transcript &transcript);
[[nodiscard]] QStringList suggestedQuestions(const std::optional<Transcript> &transcript);
[[nodiscard]] QStringList translationPieces(const VoiceAttachment &voice, TranslateScope scope);
// The code the speech languages are looked up by (transcriptLanguage in voice/speech);
// none without a transcript.
[[nodiscard]] std::optional<QString> transcriptLanguageCode(const VoiceAttachment &voice);
// The summary's trimmed title when there is one, else the note's display title.
[[nodiscard]] QString voiceNoteTitle(const QString &noteDisplayTitle, const VoiceAttachment &voice);
[[nodiscard]] QString postPrompt(VoiceTakeKind kind, const std::optional<QString> &instruction);
// Voice attachments only (others come back unchanged).
[[nodiscard]] Attachment withTake(const Attachment &voice, const WrittenPost &take);
[[nodiscard]] VoiceSummary renameSummary(const VoiceSummary &summary, const QString &title);
// The voice attachment renamed with what the rename dialog gave: none when it has no summary,
// or the trimmed text is empty or the current title.
[[nodiscard]] std::optional<Attachment> renamedRecording(const Attachment &voice, const std::optional<QString> &confirmed);

// A word as a speech engine recognised it; times in milliseconds.
struct RecognisedWord {
  QString text;
  qint64 start = 0;
  qint64 end = 0;
};
inline constexpr qint64 kMaxSegmentMs = 12000;
// Whether a segment ends after the collected words (a sentence end, or 12 s of speech).
[[nodiscard]] bool segmentEndsAfter(const QList<RecognisedWord> &words);
// Appends at most one segment made of the words, and empties them.
void flushWordsToSegment(QList<RecognisedWord> &words, QList<TranscriptSegment> &segments);

}  // namespace tuvo
