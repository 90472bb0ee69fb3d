#pragma once

// Small notes, voice notes, tags and tasks for the recap tables; days are counted in UTC.
#include "ai/recaps/recap_material.h"

#include <QStringList>
#include <QTimeZone>

namespace tuvo::recap_test {

using namespace Qt::StringLiterals;

// Monday 5 January 2026 and the Sunday week, month and year around it.
inline const RecapPeriod kDay{RecapKind::day, QDate(2026, 1, 5)};
inline const RecapPeriod kWeek{RecapKind::week, QDate(2026, 1, 4)};
inline const RecapPeriod kMonth{RecapKind::month, QDate(2026, 1, 1)};
inline const RecapPeriod kYear{RecapKind::year, QDate(2026, 1, 1)};

inline Instant at(QDate day, int hour = 12) {
  return Instant::fromDateTime(QDateTime(day, QTime(hour, 0), QTimeZone::utc()));
}

inline Attachment voiceAttachment(const QString &hash, qint64 durationMs, QList<TranscriptSegment> segments,
                                  std::optional<QString> summaryTitle = std::nullopt) {
  VoiceAttachment voice;
  voice.durationMs = durationMs;
  if (!segments.isEmpty()) {
    Transcript transcript;
    transcript.segments = std::move(segments);
    voice.transcript = transcript;
  }
  if (summaryTitle) {
    VoiceSummary summary;
    summary.title = *summaryTitle;
    summary.points = {u"A point"_s};
    voice.summary = summary;
  }
  return Attachment(0, hash, QByteArray(32, 'k'), u"audio/mp4"_s, 10, hash, voice);
}

struct NoteSpec {
  QString id;
  QString body;
  Instant updated;
  QList<Attachment> attachments = {};
  std::optional<Instant> hiddenAt = std::nullopt;
  std::optional<Instant> trashedAt = std::nullopt;
  std::optional<Instant> archivedAt = std::nullopt;
};

inline Note note(const NoteSpec &s) {
  NoteData d;
  d.id = s.id;
  d.body = s.body;
  d.attachments = s.attachments;
  d.createdAt = s.updated;
  d.updatedAt = s.updated;
  d.hiddenAt = s.hiddenAt;
  d.trashedAt = s.trashedAt;
  d.archivedAt = s.archivedAt;
  return Note(std::move(d));
}

inline Tag tag(const QString &name, const QString &colour = u"none"_s) {
  Tag t;
  t.id = name;
  t.name.v = name;
  t.colour.v = colour;
  return t;
}

// A body's text as a person would work it out, line by line: no anchors, no blank lines, each
// line trimmed.
inline QString plainLines(const QString &body) {
  QStringList kept;
  for (QString line : body.split(u'\n')) {
    line.remove(QChar(0xFFFC));
    line = line.trimmed();
    if (!line.isEmpty()) kept.append(line);
  }
  return kept.join(u'\n');
}

inline RecapInputs inputs(QList<Note> notes) {
  RecapInputs in;
  in.notes = std::move(notes);
  in.dayOf = [](Instant when) { return when.toDateTime(QTimeZone::utc()).date(); };
  return in;
}

}  // namespace tuvo::recap_test
