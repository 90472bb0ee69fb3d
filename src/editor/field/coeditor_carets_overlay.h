#pragma once

// Which other people's carets a shared note shows: everyone current in the note, and those
// on their way out only until three seconds after their last change, dropped exactly then.

#include "core/time/instant.h"
#include "core/time/scheduler.h"
#include "editor/field/footer_row.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

namespace tuvo {

struct CoEditorPeer {
  QString key;  // one per device
  QString userId;
  QString name;
  qsizetype start = 0;
  qsizetype end = 0;
  bool current = true;
  bool expiring = false;
  Instant changedAt;
  friend bool operator==(const CoEditorPeer &, const CoEditorPeer &) = default;
};

struct CoEditorPeers {
  QString text;  // what the offsets refer to
  QList<CoEditorPeer> peers;
  friend bool operator==(const CoEditorPeers &, const CoEditorPeers &) = default;
};

// The sync engine's presence as the editor sees it.
class CoEditorPresenceSource : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;
  [[nodiscard]] virtual CoEditorPeers peersInNote(const QString &noteId) = 0;
  // The people typing in the note now, one entry a person.
  [[nodiscard]] virtual QList<FooterCoEditor> typingInNote(const QString &noteId) = 0;

signals:
  void changed();
};

class CoEditorCaretsOverlay final : public QObject {
  Q_OBJECT

public:
  static constexpr std::chrono::microseconds kFadeTime{3'000'000};
  // A leftover shorter than this is dropped at the tick rather than timed again.
  static constexpr std::chrono::microseconds kShortestWait{20'000};

  CoEditorCaretsOverlay(QString noteId, Scheduler &scheduler, QObject *parent = nullptr);

  void setNoteId(const QString &noteId);
  void setSource(CoEditorPresenceSource *source);
  // Listening starts when first shown; hidden, ticks change nothing.
  void setShown(bool shown);
  void refresh();

  [[nodiscard]] const CoEditorPeers &answer() const { return m_answer; }
  [[nodiscard]] const QSet<QString> &drawn() const { return m_drawn; }
  // The drawn peers in the answer's order.
  [[nodiscard]] QList<CoEditorPeer> drawnPeers() const;
  [[nodiscard]] bool timerActive() const { return m_timer.isActive(); }
  [[nodiscard]] CoEditorPresenceSource *source() const { return m_source.data(); }
  [[nodiscard]] const QString &noteId() const { return m_noteId; }

signals:
  void rebuilt();

private:
  void schedule(QHash<QString, std::chrono::microseconds> remaining);

  QString m_noteId;
  Scheduler &m_scheduler;
  QPointer<CoEditorPresenceSource> m_source;
  QMetaObject::Connection m_listening;
  bool m_shown = false;
  CoEditorPeers m_answer;
  QSet<QString> m_drawn;
  TimerHandle m_timer;
};

}  // namespace tuvo
