/*
 * Supplies tests with notes, attachments and tasks built around one fixed instant, and with an
 * image source that answers from a table the test fills. The makers take defaults for whatever a
 * test does not care about, so a test spells out just the values it checks.
 */
#pragma once

#include "core/time/clock.h"
#include "core/time/scheduler.h"
#include "tasks/task_list.h"
#include "tasks/views/task_view_env.h"

#include <QDateTime>
#include <QImage>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace tuvo::taskviews {

// 12:00 UTC on Tuesday 10 March 2026.
inline constexpr qint64 kNowMs = 1'773'144'000'000;
inline Instant nowInstant() { return Instant::fromMillis(kNowMs); }

inline Note makeNote(const QString &id, const QString &body = QStringLiteral("Groceries\n☐ milk\n"),
                     QList<Attachment> attachments = {}) {
  NoteData data;
  data.id = id;
  data.body = body;
  data.attachments = std::move(attachments);
  return Note(std::move(data));
}

// Kinds other than image and video become a file named plan.pdf, which is why the mime type starts
// out as PDF.
inline Attachment makeAttachment(qsizetype offset, AttachmentKind kind, const QString &hash) {
  Attachment::Details details;
  QString mime = QStringLiteral("application/pdf");
  if (kind == AttachmentKind::image) {
    details = ImageAttachment{};
    mime = QStringLiteral("image/png");
  } else if (kind == AttachmentKind::video) {
    details = VideoAttachment{};
    mime = QStringLiteral("video/mp4");
  } else {
    details = FileAttachment{QStringLiteral("plan.pdf")};
  }
  return Attachment(offset, hash, QByteArray(32, 'k'), mime, 100, std::nullopt, details);
}

inline TaskItem makeItem(const QString &text, qint64 addedAt = kNowMs - 60'000, const Note &note = makeNote(QStringLiteral("n1"))) {
  TaskItem item{.entry = {}, .note = note, .text = text, .line = {}, .details = std::nullopt, .doNowOverruled = false, .doneSteps = 0, .steps = 1};
  // The id is derived from the text, so two items with the same text share an id; vary the text
  // where tasks must be distinct.
  item.entry.id = QStringLiteral("task-") + text;
  item.entry.noteId = note->id;
  item.entry.addedAt = addedAt;
  return item;
}

// Pictures by hash; a hash it does not know fails to load.
class FakeImageSource final : public TaskImageSource {
public:
  QHash<QString, QImage> images;
  QStringList asked;
  void load(const QString &hash, QSize, std::function<void(std::optional<QImage>)> done) override {
    // Recorded before the lookup, so failed and repeated requests are listed too. The callback
    // runs before load returns.
    asked.append(hash);
    if (images.contains(hash)) {
      done(images.value(hash));
    } else {
      done(std::nullopt);
    }
  }
};

}  // namespace tuvo::taskviews
