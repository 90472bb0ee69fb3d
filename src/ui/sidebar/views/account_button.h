#pragma once

#include "account/session/session_user.h"
#include "model/writing_streak.h"
#include "ui/sidebar/account_button_model.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

namespace tuvo {

class Scheduler;
class StatusDot;

// The person's avatar at the rail's foot (or a person glyph when signed out) with a dot that
// warns about the sync state; a click opens the account settings.
class AccountButton final : public QAbstractButton {
  Q_OBJECT

public:
  static constexpr int kDiameter = 28;

  AccountButton(std::function<void()> onTap, QWidget *parent = nullptr);

  void set(const std::optional<SessionUser> &user, std::optional<sync::SyncStatus> status);
  [[nodiscard]] QString label() const { return m_label; }
  [[nodiscard]] const std::optional<QString> &picture() const { return m_picture; }
  [[nodiscard]] const AccountSyncLook &syncLook() const { return m_look; }
  // The dot, or null when the state needs none.
  [[nodiscard]] StatusDot *dot() const;
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void changeEvent(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void placeDot();

  bool m_signedIn = false;
  QString m_label;
  std::optional<QString> m_picture;
  AccountSyncLook m_look;
  StatusDot *m_dot = nullptr;
};

// The flame and the number of consecutive writing days; the day's first writing swells the
// flame once as it takes the streak colour.
class WritingDaysCount final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kAnimationMs = 600;

  // `scheduler` drives the animation; none: the application's timers.
  explicit WritingDaysCount(Scheduler *scheduler = nullptr, QWidget *parent = nullptr);
  ~WritingDaysCount() override;

  void setStreak(const WritingStreak &streak);
  [[nodiscard]] const WritingStreak &streak() const { return m_streak; }
  // 0: muted flame ... 1: streak colour.
  [[nodiscard]] double progress() const { return m_progress; }
  [[nodiscard]] double flameScale() const;
  [[nodiscard]] bool animating() const;
  [[nodiscard]] QString text() const;
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

private:
  void tick();

  struct Animation;
  Scheduler *m_scheduler;
  WritingStreak m_streak;
  bool m_shown = false;
  double m_progress = 0;
  std::unique_ptr<Animation> m_animation;
};

}  // namespace tuvo
