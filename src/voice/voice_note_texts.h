#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace tuvo {

// Where a voice note stands in transcription and summary.
enum class VoiceChipState {
  idle,
  waiting,
  transcribing,
  summarising,
  retrying,
  failed,
  needsConsent,
  needsAccount,
  outOfMinutes,
  done
};

enum class VoiceTilePlaybackFailure { notDownloaded, unreadable };

// The noise remover's state for the recording; absent when noise removal is unavailable.
struct VoiceTileNoise {
  enum class Stage { none, downloading, removing, on };
  Stage stage = Stage::none;
  double progress = 0;
};

// What a voice note tile reads of its recording, its chip state and the player.
struct VoiceNoteTileData {
  std::optional<QString> summaryTitle;  // the summary's title; none without a summary
  bool hasTranscript = false;
  std::int64_t durationMs = 0;
  QList<double> peaks;  // 0 to 1
  VoiceChipState chipState = VoiceChipState::idle;
  std::optional<double> position;  // a fraction; none while it is not the loaded recording
  bool playing = false;
  bool opening = false;
  std::optional<VoiceTilePlaybackFailure> failure;
  std::optional<VoiceTileNoise> noise;
};

struct VoiceNoteMenuItem {
  QString value;
  QString label;
};

[[nodiscard]] QString voiceNoteTitle(const VoiceNoteTileData &data);
[[nodiscard]] bool voiceNoteTitleIsSummary(const VoiceNoteTileData &data);
// None while the chip state is done or idle.
[[nodiscard]] std::optional<QString> voiceNoteStatusText(const VoiceNoteTileData &data);
// Only without a status text, while the noise remover works on the recording.
[[nodiscard]] std::optional<QString> voiceNoteNoiseText(const VoiceNoteTileData &data);
// The text after the time: the noise text or else the status text.
[[nodiscard]] std::optional<QString> voiceNoteMetaText(const VoiceNoteTileData &data);
// Work in progress shows in the accent colour.
[[nodiscard]] bool voiceNoteMetaIsBusy(const VoiceNoteTileData &data);
[[nodiscard]] QString voiceNoteTimeText(const VoiceNoteTileData &data);
[[nodiscard]] QString voiceNoteOpenHint(const VoiceNoteTileData &data);
[[nodiscard]] QString voiceNoteAccessibleLabel(const VoiceNoteTileData &data);
[[nodiscard]] QString voicePlayButtonLabel(const VoiceNoteTileData &data);
// The tile's own menu: Open, Move up and Move down when offered, Remove.
[[nodiscard]] QList<VoiceNoteMenuItem> voiceNoteMenuItems(bool canMoveUp, bool canMoveDown);
// The fraction a tap at `x` of a waveform `width` wide seeks to.
[[nodiscard]] double voiceSeekFraction(double x, double width);

}  // namespace tuvo
