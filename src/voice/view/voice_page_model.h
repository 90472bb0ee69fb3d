#pragma once

// What the voice note page computes without drawing: its messages, header line, paragraphs,
// search, pause ranges, menu rows, speeds and moments.
#include "attachments/attachment.h"
#include "attachments/voice_records.h"
#include "voice/noise/noise_types.h"
#include "voice/voice_export.h"
#include "voice/voice_note_texts.h"
#include "voice/voice_player.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

// Stands in for the section's content while there is nothing to show.
struct VoiceStatusMessage {
  QString text;
  std::optional<QString> detail;
  std::optional<QString> actionLabel;
  std::function<void()> action;
  bool busy = false;
};

[[nodiscard]] std::optional<VoiceStatusMessage> voiceStatusMessage(VoiceChipState state, const VoiceAttachment &recording,
                                                                   bool showingSummary,
                                                                   const std::optional<QString> &failureText,
                                                                   const std::function<void()> &retry);

[[nodiscard]] std::optional<QString> voiceAskUnavailableReason(bool noteHidden, const VoiceAttachment &recording,
                                                               VoiceChipState state);

// For every gap longer than 1500 ms between consecutive segments, the gap less 300 ms at each end.
[[nodiscard]] QList<PauseStretch> pauseRanges(const QList<TranscriptSegment> &segments);

// "Tue 3 Feb · 9:05 · 2:31", with the year when it is not `today`'s; the duration alone
// without a creation time. Local time.
[[nodiscard]] QString voiceHeaderLine(const std::optional<QDateTime> &created, qint64 durationMs, QDate today);
// The summary's title, else "Voice note".
[[nodiscard]] QString voicePageTitle(const VoiceAttachment &recording);
[[nodiscard]] QString formatDurationMs(qint64 ms);

// "English" for "en-US"; a code outside the known ten as stored.
[[nodiscard]] QString transcriptLanguageName(const QString &code);

struct TranscriptParagraph {
  QList<TranscriptSegment> segments;
  QString text;
  std::optional<qint64> speaker;  // only with two or more speakers
  bool showSpeaker = false;
  qint64 start = 0;
};
[[nodiscard]] QList<TranscriptParagraph> transcriptParagraphs(const Transcript &transcript);

// The index of the last paragraph starting at or before the position; none before the first.
[[nodiscard]] std::optional<int> paragraphAt(const QList<TranscriptParagraph> &paragraphs, qint64 positionMs);

struct TranscriptMatch {
  int paragraph = 0;
  qsizetype offset = 0;
  friend bool operator==(const TranscriptMatch &, const TranscriptMatch &) = default;
};
struct TranscriptSearchResult {
  QList<TranscriptMatch> matches;
  qsizetype queryLength = 0;
};
// Case-blind, non-overlapping; a paragraph whose lower-cased text changes length is skipped.
[[nodiscard]] TranscriptSearchResult searchTranscript(const QList<TranscriptParagraph> &paragraphs,
                                                      const QString &fieldText);
// The current match after a step of +1 or -1, wrapping both ways.
[[nodiscard]] int steppedMatch(int current, int step, int count);

// The summary's points as bullets, or the non-empty paragraph texts, one a line.
[[nodiscard]] std::optional<QString> voiceSectionText(const VoiceAttachment &recording,
                                                      const QList<TranscriptParagraph> &paragraphs, bool summary);

inline constexpr double kPlaybackSpeeds[] = {1.0, 1.5, 2.0};
[[nodiscard]] double nextPlaybackSpeed(double speed);
// "1×", "1.5×", "2×".
[[nodiscard]] QString playbackSpeedLabel(double speed);

struct VoiceMoreRow {
  QString id;
  QString label;
  int group = 1;
  bool checked = false;      // "Skip pauses" only
  bool checkable = false;
  bool destructive = false;
  [[nodiscard]] QString key() const { return QStringLiteral("voice-more-") + id; }
};
struct VoiceMoreConditions {
  bool canSave = false;
  bool canTranscribeAgain = false;
  bool canRegenerate = false;
  bool canRemove = false;
  bool skipPauses = false;
};
[[nodiscard]] QList<VoiceMoreRow> voiceMoreRows(const VoiceAttachment &recording,
                                                const QList<TranscriptParagraph> &paragraphs,
                                                const VoiceMoreConditions &conditions);

// The notice after saving the audio; none for done and cancelled.
[[nodiscard]] std::optional<QString> saveAudioNotice(VoiceExportOutcome outcome);

// The noise row's texts.
struct NoiseProblemToast {
  QString text;
  bool canRetry = false;
};
[[nodiscard]] NoiseProblemToast noiseProblemToast(NoiseProblem problem);
// The ring's value: never a full ring while a removal runs.
[[nodiscard]] double noiseRingValue(double progress);
// "Removing noise, 42%".
[[nodiscard]] QString noiseProgressAnnouncement(const QString &label, double progress);

// The start of the paragraph group that mentions most of the text's keywords, when enough do.
[[nodiscard]] std::optional<qint64> momentOfText(const QString &text, const QList<QList<TranscriptSegment>> &groups);
// Up to three distinct moments of an answer's clauses, earliest first.
[[nodiscard]] QList<qint64> answerMomentsOf(const QString &answer, const QList<QList<TranscriptSegment>> &groups);

}  // namespace tuvo
