#pragma once

#include "core/json/json_value.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

// One stretch of a transcript; times in milliseconds from the start of the recording.
struct TranscriptSegment {
  qint64 s = 0;
  qint64 e = 0;
  QString t;
  std::optional<qint64> sp;  // speaker number, 0 is the first speaker

  [[nodiscard]] static std::optional<TranscriptSegment> fromJson(const json::Value &value);
  [[nodiscard]] json::Object toJson() const;
  friend bool operator==(const TranscriptSegment &, const TranscriptSegment &) = default;
};

struct Transcript {
  QString lang;
  QString engine;
  qint64 at = 0;
  QList<TranscriptSegment> segments;
  std::optional<QString> jobId;
  QMap<qint64, QString> speakers;

  [[nodiscard]] static std::optional<Transcript> fromJson(const json::Value &value);
  [[nodiscard]] json::Object toJson() const;
  // The distinct speaker numbers in order of first appearance.
  [[nodiscard]] QList<qint64> speakerNumbers() const;
  // Segment contents are left out on purpose: a re-run that keeps count, engine and time
  // counts as the same transcript.
  friend bool operator==(const Transcript &a, const Transcript &b);
};

// Paragraphs of at most 6 segments that break at a pause of more than 1500 ms.
[[nodiscard]] QList<QList<TranscriptSegment>> groupTranscriptSegments(const QList<TranscriptSegment> &segments);
// Where the paragraph that starts at `start` ends (one past its last segment), by that rule.
[[nodiscard]] qsizetype transcriptParagraphEnd(const QList<TranscriptSegment> &segments, qsizetype start);

struct VoiceSummary {
  QString engine;
  qint64 at = 0;
  QString title;
  QStringList points;
  bool named = false;

  [[nodiscard]] static std::optional<VoiceSummary> fromJson(const json::Value &value);
  [[nodiscard]] json::Object toJson() const;
  friend bool operator==(const VoiceSummary &a, const VoiceSummary &b);
};

enum class VoiceTakeKind { x, linkedin, custom };
[[nodiscard]] QString voiceTakeKindName(VoiceTakeKind kind);

struct WrittenPost {
  VoiceTakeKind kind = VoiceTakeKind::x;
  QString text;
  QString engine;
  qint64 at = 0;
  std::optional<QString> instruction;

  [[nodiscard]] static std::optional<WrittenPost> fromJson(const json::Value &value);
  [[nodiscard]] json::Object toJson() const;
  friend bool operator==(const WrittenPost &a, const WrittenPost &b) { return a.at == b.at && a.kind == b.kind; }
};

}  // namespace tuvo
