/*
 * Works out which peers have their caret drawn and takes expiring ones away when their time is up.
 * refresh() asks the source and rebuilds the set, then schedule() arms a single timer for the peer
 * with the least time left. Each tick trims the set and arms the next timer from the times it
 * carried along, without asking the source again. The source's changes are listened to only while
 * shown.
 */
#include "editor/field/coeditor_carets_overlay.h"

#include "core/time/clock.h"

#include <algorithm>

namespace tuvo {

CoEditorCaretsOverlay::CoEditorCaretsOverlay(QString noteId, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_noteId(std::move(noteId)), m_scheduler(scheduler) {}

// While hidden only the id is stored; showing the overlay refreshes anyway.
void CoEditorCaretsOverlay::setNoteId(const QString &noteId) {
  if (noteId == m_noteId) return;
  m_noteId = noteId;
  if (m_shown) refresh();
}

void CoEditorCaretsOverlay::setSource(CoEditorPresenceSource *source) {
  if (source == m_source.data()) return;
  disconnect(m_listening);
  m_source = source;
  if (m_shown && source)
    m_listening = connect(source, &CoEditorPresenceSource::changed, this, &CoEditorCaretsOverlay::refresh);
  // Also runs while hidden or for a null source, so the answer of the former source does not
  // linger.
  refresh();
}

// Hiding leaves the drawn set and a pending timer as they are; the tick checks m_shown and
// returns.
void CoEditorCaretsOverlay::setShown(bool shown) {
  if (shown == m_shown) return;
  m_shown = shown;
  if (!shown) {
    disconnect(m_listening);
    return;
  }
  if (m_source)
    m_listening = connect(m_source.data(), &CoEditorPresenceSource::changed, this, &CoEditorCaretsOverlay::refresh);
  refresh();
}

void CoEditorCaretsOverlay::refresh() {
  CoEditorPresenceSource *source = m_source.data();
  m_answer = {};
  if (source && !m_noteId.isEmpty()) m_answer = source->peersInNote(m_noteId);
  const Instant now = m_scheduler.clock().now();
  QSet<QString> drawn;
  QHash<QString, std::chrono::microseconds> remaining;
  for (const CoEditorPeer &peer : std::as_const(m_answer.peers)) {
    if (!peer.current) continue;
    if (!peer.expiring) {
      drawn.insert(peer.key);
      continue;
    }
    // A change 2 s ago leaves 1 s; one 3 s ago or more leaves nothing and is not drawn.
    const std::chrono::microseconds left = (peer.changedAt - now) + kFadeTime;
    if (left.count() > 0) {
      drawn.insert(peer.key);
      remaining.insert(peer.key, left);
    }
  }
  m_drawn = std::move(drawn);
  schedule(std::move(remaining));
  emit rebuilt();
}

// Replaces the pending timer; with nothing left to expire, none is armed.
void CoEditorCaretsOverlay::schedule(QHash<QString, std::chrono::microseconds> remaining) {
  m_timer.cancel();
  if (remaining.isEmpty()) return;
  std::chrono::microseconds d = std::chrono::microseconds::max();
  for (auto it = remaining.cbegin(); it != remaining.cend(); ++it) d = std::min(d, it.value());
  // The timer counts whole milliseconds: never early.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(d);
  m_timer = m_scheduler.schedule(wait, this, [this, remaining, d] {
    // Arming the next timer replaces this one's callback: nothing captured is read after it.
    CoEditorCaretsOverlay *self = this;
    if (!m_shown) return;
    QSet<QString> drawn = m_drawn;
    QHash<QString, std::chrono::microseconds> kept;
    for (auto it = remaining.cbegin(); it != remaining.cend(); ++it) {
      // Time left is counted from the planned wait: with 1 s and 1.5 s left, the tick drops the
      // first and times the second for 0.5 s.
      const std::chrono::microseconds left = it.value() - d;
      if (left >= kShortestWait) {
        kept.insert(it.key(), left);
      } else {
        drawn.remove(it.key());
      }
    }
    self->m_drawn = std::move(drawn);
    self->schedule(std::move(kept));
    // Sent last, so that listeners find the new set and timer in place.
    emit self->rebuilt();
  });
}

QList<CoEditorPeer> CoEditorCaretsOverlay::drawnPeers() const {
  QList<CoEditorPeer> out;
  for (const CoEditorPeer &peer : m_answer.peers)
    if (m_drawn.contains(peer.key)) out.append(peer);
  return out;
}

}  // namespace tuvo
