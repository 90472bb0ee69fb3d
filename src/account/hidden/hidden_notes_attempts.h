#pragma once

#include "core/time/instant.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace tuvo {

class Clock;
class LockSecureStore;

// Wrong PINs and lock-outs of the Hidden Notes lock, kept in the keyring so that quitting
// does not reset the back-off. One per run.
class HiddenNotesAttempts : public QObject {
  Q_OBJECT

public:
  static constexpr int kTriesPerLockout = 5;

  HiddenNotesAttempts(LockSecureStore &store, const Clock &clock, QObject *parent = nullptr);

  // Reads the stored record until one read succeeds; later calls do nothing.
  QFuture<void> load();
  // Counts one PIN check and writes the record. A record not read yet is not overwritten:
  // the count stays in memory until a read succeeds.
  QFuture<void> recordResult(bool right);
  [[nodiscard]] std::chrono::milliseconds lockoutDuration() const;
  // Zero when no lock-out runs. A stored end further away than the current duration (the
  // clock went back, or the entry was edited) is pulled in, in memory.
  [[nodiscard]] std::chrono::milliseconds remainingLockout();

  [[nodiscard]] int wrong() const { return m_wrong; }
  [[nodiscard]] int lockouts() const { return m_lockouts; }
  [[nodiscard]] std::optional<Instant> until() const { return m_until; }
  [[nodiscard]] bool loaded() const { return m_loaded; }
  [[nodiscard]] QString toJsonText() const;

private:
  void apply(bool right);
  void mergeStored(const QString *text);

  LockSecureStore &m_store;
  const Clock &m_clock;
  int m_wrong = 0;
  int m_lockouts = 0;
  std::optional<Instant> m_until;
  bool m_loaded = false;
  // Counted before the stored record could be read.
  bool m_countedUnread = false;
  bool m_rightUnread = false;
  std::optional<QFuture<void>> m_loading;
};

}  // namespace tuvo
