#pragma once

// Watches the spaces the account owns for people asking to join through their links, and
// opens the join links the desktop hands over once the account can act on them. Holds no
// widgets: what it announces and opens goes through its ports.
#include "core/observable.h"
#include "core/time/scheduler.h"
#include "platform/desktop/link_router.h"
#include "sharing/sharing_records.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace tuvo {

enum class JoinWatchAccount { signedOut, ready, waiting };

struct JoinWatchSpace {
  QString id;
  QString name;  // empty: the space has none
  bool owned = false;
};

struct JoinWatchPorts {
  // Each change re-checks the controller and tries the pending link again.
  QPointer<Observable> session;
  QPointer<LinkRouter> router;
  Scheduler *scheduler = nullptr;
  std::function<JoinWatchAccount()> account;
  // The sharing controller of the moment (none while no account is ready); its changes
  // schedule polls, and a new one starts the announcements afresh.
  std::function<Observable *()> controller;
  std::function<bool()> hasPoller;
  // The team spaces, in the controller's order; only those the account owns are polled.
  std::function<QList<JoinWatchSpace>()> spaces;
  std::function<QCoro::Task<QList<sharing::JoinRequest>>(QString spaceId)> requests;
  // The snack bar: its text and the space its "Review" opens.
  std::function<void(const QString &text, const QString &spaceId)> announce;
  std::function<void(const QString &text)> toast;
  // Completes when the link's dialog closes.
  std::function<QCoro::Task<void>(JoinLink)> openLink;
};

class JoinRequestWatcher final : public QObject {
  Q_OBJECT

public:
  static constexpr std::chrono::seconds kPollGap{15};

  explicit JoinRequestWatcher(JoinWatchPorts ports, QObject *parent = nullptr);
  ~JoinRequestWatcher() override;

  // The window shows its first frame: a link handed over at start opens now.
  void start();
  [[nodiscard]] bool openingLink() const { return m_openingLink; }
  [[nodiscard]] bool pollPending() const { return m_pollTimer.isActive(); }

private:
  void sessionChanged();
  void recheckController();
  void schedulePoll();
  QCoro::Task<void> poll();
  QCoro::Task<void> openPendingLink();
  void tryOpenPendingLink();

  JoinWatchPorts m_ports;
  QPointer<Observable> m_watched;
  QMetaObject::Connection m_watching;
  TimerHandle m_pollTimer;
  std::optional<Instant> m_lastPollStart;
  QSet<QString> m_knownKeys;
  bool m_announcedOnce = false;
  bool m_openingLink = false;
  bool m_toldToSignIn = false;
  bool m_started = false;
};

// The snack bar's text for `fresh` new requests, the first naming `person` and `space`.
[[nodiscard]] QString joinRequestAnnouncement(int fresh, bool announcedBefore, const QString &person,
                                              const QString &space);

}  // namespace tuvo
