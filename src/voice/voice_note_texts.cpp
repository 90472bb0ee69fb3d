/*
 * Turns a voice note's tile data into the words shown on it and read aloud, and a tap into a seek
 * fraction. The functions keep no state and build on each other: the title and the spoken label
 * share one test for the summary title, and the meta text asks for the noise text, which gives way
 * to a status text. Numbers are brought into range before they are formatted.
 */
#include "voice/voice_note_texts.h"

#include "core/text/formatters.h"

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

QString formatMs(double ms) {
  // The cap of 1e15 ms becomes 1e18 microseconds, which still fits a signed 64-bit integer;
  // casting a larger double could be undefined.
  if (!std::isfinite(ms) || ms < 0) ms = 0;
  return formatDuration(std::chrono::microseconds(static_cast<std::int64_t>(std::min(ms, 1e15) * 1000)));
}

}  // namespace

bool voiceNoteTitleIsSummary(const VoiceNoteTileData &data) {
  // In the other chip states the generic title stands and the status text explains why. The
  // presence test here is what lets voiceNoteTitle dereference the optional.
  return data.summaryTitle && (data.chipState == VoiceChipState::done || data.chipState == VoiceChipState::idle);
}

QString voiceNoteTitle(const VoiceNoteTileData &data) {
  return voiceNoteTitleIsSummary(data) ? *data.summaryTitle : u"Voice note"_s;
}

std::optional<QString> voiceNoteStatusText(const VoiceNoteTileData &data) {
  switch (data.chipState) {
    case VoiceChipState::idle:
    case VoiceChipState::done: return std::nullopt;
    case VoiceChipState::transcribing: return u"Transcribing…"_s;
    case VoiceChipState::summarising: return u"Summarising…"_s;
    case VoiceChipState::waiting: return u"Waiting to connect"_s;
    case VoiceChipState::retrying: return u"Trying again soon"_s;
    // A transcript in hand means the step that failed was the summary.
    case VoiceChipState::failed: return data.hasTranscript ? u"Couldn't summarise"_s : u"Couldn't transcribe"_s;
    case VoiceChipState::outOfMinutes: return u"Out of minutes"_s;
    case VoiceChipState::needsConsent:
    case VoiceChipState::needsAccount:
      return data.hasTranscript ? u"Transcript ready"_s : u"Turn on transcription"_s;
  }
  // Only a value outside the enum gets here. With no default in the switch, compilers can warn
  // when a new state is not handled.
  return std::nullopt;
}

std::optional<QString> voiceNoteNoiseText(const VoiceNoteTileData &data) {
  if (voiceNoteStatusText(data) || !data.noise) return std::nullopt;
  switch (data.noise->stage) {
    case VoiceTileNoise::Stage::removing: {
      // NaN must go before the clamp, which would let it through to the cast to int. Rounding down
      // keeps 100% for the very end: 0.999 shows as 99%.
      const double p = std::isfinite(data.noise->progress) ? std::clamp(data.noise->progress, 0.0, 1.0) : 0.0;
      return u"Removing noise · "_s + QString::number(static_cast<int>(std::floor(p * 100))) + u"%"_s;
    }
    case VoiceTileNoise::Stage::downloading: return u"Removing noise…"_s;
    default: return std::nullopt;
  }
}

std::optional<QString> voiceNoteMetaText(const VoiceNoteTileData &data) {
  if (auto noise = voiceNoteNoiseText(data)) return noise;
  return voiceNoteStatusText(data);
}

bool voiceNoteMetaIsBusy(const VoiceNoteTileData &data) {
  switch (data.chipState) {
    case VoiceChipState::transcribing:
    case VoiceChipState::summarising:
    case VoiceChipState::waiting:
    case VoiceChipState::retrying: return true;
    default: break;
  }
  return data.noise && (data.noise->stage == VoiceTileNoise::Stage::downloading ||
                        data.noise->stage == VoiceTileNoise::Stage::removing);
}

QString voiceNoteTimeText(const VoiceNoteTileData &data) {
  const QString total = formatMs(double(data.durationMs));
  if (!data.position) return total;
  const double p = std::isfinite(*data.position) ? std::clamp(*data.position, 0.0, 1.0) : 0.0;
  // With 125000 ms and a position of 0.5 this formats 62500 ms, giving "1:02 / 2:05".
  return formatMs(double(data.durationMs) * p) + u" / "_s + total;
}

QString voiceNoteOpenHint(const VoiceNoteTileData &data) {
  // What can be opened comes before the chip state, so a failed summary with a transcript still
  // offers the transcript.
  if (data.summaryTitle) return u"Open the summary and transcript"_s;
  if (data.hasTranscript) return u"Open the transcript"_s;
  switch (data.chipState) {
    case VoiceChipState::needsConsent: return u"Turn transcription on in Settings"_s;
    case VoiceChipState::needsAccount: return u"Choose transcription in Settings"_s;
    case VoiceChipState::failed: return u"Try transcribing again"_s;
    default: return u"Open this recording"_s;
  }
}

QString voiceNoteAccessibleLabel(const VoiceNoteTileData &data) {
  QStringList parts{voiceNoteTitle(data)};
  if (voiceNoteTitleIsSummary(data)) parts.append(u"voice note"_s);
  parts.append(formatMs(double(data.durationMs)));
  if (auto status = voiceNoteStatusText(data)) parts.append(*status);
  return parts.join(u", "_s);
}

QString voicePlayButtonLabel(const VoiceNoteTileData &data) {
  // The order is the precedence: a failure shows only when the recording is neither playing nor
  // opening.
  if (data.playing) return u"Pause"_s;
  if (data.opening) return u"Cancel"_s;
  if (data.failure == VoiceTilePlaybackFailure::notDownloaded) return u"Couldn't download. Try again"_s;
  if (data.failure == VoiceTilePlaybackFailure::unreadable) return u"Couldn't play this recording"_s;
  return u"Play"_s;
}

QList<VoiceNoteMenuItem> voiceNoteMenuItems(bool canMoveUp, bool canMoveDown) {
  QList<VoiceNoteMenuItem> items{{u"open"_s, u"Open"_s}};
  if (canMoveUp) items.append({u"up"_s, u"Move up"_s});
  if (canMoveDown) items.append({u"down"_s, u"Move down"_s});
  items.append({u"remove"_s, u"Remove"_s});
  return items;
}

double voiceSeekFraction(double x, double width) {
  // Written as a negated comparison so that a NaN width is turned away along with zero and
  // negative ones.
  if (!(width > 0) || !std::isfinite(x)) return 0;
  return std::clamp(x / width, 0.0, 1.0);
}

}  // namespace tuvo
