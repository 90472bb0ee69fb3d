#pragma once

#include "voice/speech/transcriber.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tuvo {

// The arithmetic of on-device recognition, apart from the recogniser so that it can be
// tested with tables. Positions are samples of the 16 kHz stream; ranges exclude their end.

inline constexpr qint64 kSpeechSampleRate = 16000;
inline constexpr qint64 kMaxChunkSamples = 320000;  // 20 s
inline constexpr qint64 kQuietWindowSamples = 320;  // 20 ms

[[nodiscard]] constexpr qint64 samplesToMs(qint64 samples) { return samples * 1000 / kSpeechSampleRate; }

struct SampleRange {
  qint64 start = 0;
  qint64 end = 0;
  friend bool operator==(const SampleRange &, const SampleRange &) = default;
};

// Gives up to `count` samples from `start` as floats in [-1, 1); fewer at the end.
using SampleReader = std::function<std::vector<float>(qint64 start, qint64 count)>;
// Recognises one range of the recording and gives its words.
using ChunkDecoder = std::function<QList<TranscriptWord>(SampleRange range)>;

// A recogniser's tokens (with "▁" or " " starting a word) and their times in seconds, as
// words shifted by `offsetMs`. Without matching timestamps the whole text is one word.
[[nodiscard]] QList<TranscriptWord> wordsFromTokens(const QString &text, const QStringList &tokens,
                                                    const QList<double> &timestamps, qint64 offsetMs);

// The middle of every pause between neighbouring speech segments.
[[nodiscard]] QList<qint64> pauseMiddles(const QList<SampleRange> &speech);

// The middle of the quietest 20 ms window of [a, b); b when the stretch is shorter.
[[nodiscard]] qint64 findQuietestPoint(qint64 a, qint64 b, const SampleReader &read);

// Chunks of at most `maxChunk` samples over [0, total), ending at the last pause that fits,
// else at the quietest point of the chunk's last third.
[[nodiscard]] QList<SampleRange> splitAtQuietPoints(qint64 total, qint64 maxChunk, const QList<qint64> &cuts,
                                                    const SampleReader &read);

// Speech of more than 3 s that came back (nearly) without words is decoded again alone; its
// new words replace the old ones only when there are more of them.
[[nodiscard]] QList<TranscriptWord> redecodeMissedSpeech(QList<TranscriptWord> words, qint64 totalSamples,
                                                         const QList<SampleRange> &speech,
                                                         const ChunkDecoder &decode);

// Words grouped into segments at sentence ends or once a segment spans 12 s.
[[nodiscard]] QList<TranscriptSegment> segmentTranscript(const QList<TranscriptWord> &words);

}  // namespace tuvo
