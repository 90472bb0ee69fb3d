#pragma once

#include "kit/icon_glyph.h"
#include "account/session/session_user.h"
#include "model/writing_streak.h"
#include "ui/sidebar/account_button_model.h"
#include "ui/sidebar/rail_model.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tuvo {

class AccountButton;
class RailDestinationButton;
class WritingDaysCount;

// A filled circle, such as the update dot on the settings button.
class StatusDot final : public QWidget {
  Q_OBJECT

public:
  StatusDot(QColor colour, int diameter, QWidget *parent = nullptr);
  void setColour(QColor colour);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QColor m_colour;
};

// A square tap target with the theme's hover tint and no pressed ripple.
class RailIconButton final : public QAbstractButton {
  Q_OBJECT

public:
  RailIconButton(const IconGlyph &icon, const QString &key, std::function<void()> onTap, QWidget *parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  IconGlyph m_icon;
};

struct NavigationRailConfig {
  LibrarySpace space = LibrarySpace::notes;
  std::function<void(LibrarySpace)> onSelectSpace;
  std::function<void()> onOpenSettings;
  std::optional<int> invitationCount;  // none: no sharing service runs
  bool tasksAvailable = false;
  QString settingsShortcut;  // the openSettings binding's label, empty when unbound
  RailUpdateInfo update;
  std::function<void()> onAccount;
  std::optional<SessionUser> user;         // none: signed out
  std::optional<sync::SyncStatus> syncStatus;  // none: no sync engine runs
  WritingStreak writingStreak;
};

// The column at the window's left edge: the destinations, the settings entry and the
// account button. It keeps no state; the workspace hands it a new config on every change.
class NavigationRail final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kWidth = 76;

  explicit NavigationRail(NavigationRailConfig config, QWidget *parent = nullptr);

  void setConfig(NavigationRailConfig config);
  [[nodiscard]] const NavigationRailConfig &config() const { return m_config; }
  [[nodiscard]] QList<RailDestinationButton *> destinations() const;
  [[nodiscard]] RailDestinationButton *destination(LibrarySpace space) const;
  [[nodiscard]] RailIconButton *settingsButton() const { return m_settings; }
  [[nodiscard]] AccountButton *accountButton() const { return m_account; }
  [[nodiscard]] WritingDaysCount *streakCounter() const { return m_streak; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void rebuildDestinations();
  // Width and margins at the interface's zoom.
  void applyScale();

  NavigationRailConfig m_config;
  QWidget *m_destinationColumn = nullptr;
  QVBoxLayout *m_destinationLayout = nullptr;
  QList<RailDestinationButton *> m_destinations;
  RailIconButton *m_settings = nullptr;
  StatusDot *m_updateDot = nullptr;
  AccountButton *m_account = nullptr;
  WritingDaysCount *m_streak = nullptr;
};

}  // namespace tuvo
