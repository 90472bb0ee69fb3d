#pragma once

#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/observable.h"
#include "core/time/instant.h"
#include "core/time/scheduler.h"
#include "kit/icon_glyph.h"

namespace tuvo {

struct ToastConfig {
  QString message = {};
  QString actionLabel = {};
  std::function<void()> action = {};
  std::optional<IconGlyph> icon = {};
  bool error = false;
  std::optional<std::chrono::milliseconds> duration = {};
  std::function<void()> onDismissed = {};
};

// What the toast view renders; the center owns the life cycle.
struct ToastState {
  qint64 id = -1;
  QString message;
  IconGlyph icon;
  bool error = false;
  bool progress = false;
  QString actionLabel;  // empty: no action button
  std::optional<std::chrono::milliseconds> duration;
};

// The one toast of the application: a new toast replaces the shown one at once, plain toasts
// time out (paused while hovered, focused or while a menu is open), ids make replaced
// toasts unable to act.
class ToastCenter final : public Observable {
  Q_OBJECT

public:
  static constexpr std::chrono::milliseconds kPlainDuration{1800};
  static constexpr std::chrono::milliseconds kActionDuration{4000};

  explicit ToastCenter(Scheduler &scheduler, QObject *parent = nullptr);

  qint64 insertToast(const QString &message, std::optional<std::chrono::milliseconds> duration,
                     std::optional<IconGlyph> icon, bool error, bool progress, const QString &actionLabel = {},
                     std::function<void()> action = {}, std::function<void()> onDismissed = {});
  void hideToast();
  void dismissToastIfCurrent(qint64 id);
  void hideToastOnBackground();
  // Runs the shown toast's action (the button): the on-dismissed callback does not run.
  void pressAction(qint64 id);
  // The view's entry went away without hideToast: the on-dismissed callback is dropped.
  void entryRemoved(qint64 id);

  void setHovered(bool hovered);
  void setFocused(bool focused);
  void setMenuOpen(bool open);
  void setLift(double lift);

  [[nodiscard]] const std::optional<ToastState> &current() const { return m_current; }
  [[nodiscard]] qint64 counter() const { return m_counter; }
  [[nodiscard]] bool menuOpen() const { return m_menuOpen; }
  [[nodiscard]] double lift() const { return m_lift; }
  // Time left on the shown toast's countdown, if it has one.
  [[nodiscard]] std::optional<std::chrono::milliseconds> remaining() const;

private:
  void updateCountdown();

  Scheduler &m_scheduler;
  std::optional<ToastState> m_current;
  std::function<void()> m_action;
  std::function<void()> m_pendingDismissed;
  qint64 m_counter = 0;
  bool m_menuOpen = false;
  bool m_hovered = false;
  bool m_focused = false;
  double m_lift = 0;
  std::chrono::milliseconds m_remaining{0};
  std::optional<Instant> m_runningSince;
  TimerHandle m_countdown;
};

// Weak: does nothing once the center is gone or its toast was replaced.
class ToastHandle {
public:
  ToastHandle() = default;
  ToastHandle(ToastCenter *center, qint64 id) : m_center(center), m_id(id) {}

  [[nodiscard]] qint64 id() const { return m_center ? m_id : -1; }
  void update(const QString &message, std::optional<std::chrono::milliseconds> duration = {},
              std::optional<IconGlyph> icon = {});
  void fail(const QString &message, std::optional<std::chrono::milliseconds> duration = {});
  void dismiss();

private:
  QPointer<ToastCenter> m_center;
  qint64 m_id = -1;
};

// Plain toast: 1.8 s, or 4 s with an action; an action needs both label and callback.
void showToastOn(ToastCenter *center, const ToastConfig &config);
[[nodiscard]] ToastHandle showProgressToastOn(ToastCenter *center, const QString &message);

}  // namespace tuvo
