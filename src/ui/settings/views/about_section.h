#pragma once

#include "ui/settings/settings_item.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;
class QVariantAnimation;

namespace tuvo {

class AppSettings;
class SettingsSectionHost;
class SettingsUpdates;
struct SettingsRelease;

// "Tuvo Notes": the version, the update row and the note under them; then the release notes.
[[nodiscard]] QList<SettingsItemGroup> aboutGroups(SettingsSectionHost &host);

// The service host's "/changelog" page, or an address of the downloaded manifest (https
// only), in the browser; "Could not open " + host as a toast when that fails.
void openChangelogPage(QWidget *view, SettingsUpdates &updates);
void openUpdateLink(QWidget *view, SettingsUpdates &updates, const QString &address);

// A row that rebuilds its content whenever the updates change.
class AboutLiveRow final : public QWidget {
  Q_OBJECT
public:
  using Build = std::function<QWidget *(QWidget *parent)>;
  AboutLiveRow(SettingsUpdates &updates, Build build, QWidget *parent = nullptr);
  void rebuild();

private:
  QPointer<SettingsUpdates> m_updates;
  Build m_build;
  QVBoxLayout *m_layout;
};

// One release: a tappable row that folds its notes open and shut.
class ReleaseRow final : public QAbstractButton {
  Q_OBJECT
public:
  ReleaseRow(const SettingsRelease &release, bool installed, bool updateAvailable, bool expanded,
             std::function<void(bool)> onToggled, QWidget *parent = nullptr);
  [[nodiscard]] bool expanded() const { return m_expanded; }
  [[nodiscard]] double chevronTurn() const { return m_turn; }
  [[nodiscard]] QWidget *body() const { return m_body; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void toggle();

  bool m_expanded;
  double m_turn;
  QWidget *m_head;
  QWidget *m_body;
  QVariantAnimation *m_animation;
  std::function<void(bool)> m_onToggled;
};

// The heading ("What's new" or "Release notes") and the release list, which asks the
// changelog for what it shows and keeps which releases are unfolded.
class ReleaseNotesList final : public QWidget {
  Q_OBJECT
public:
  explicit ReleaseNotesList(SettingsUpdates &updates, QWidget *parent = nullptr);
  [[nodiscard]] const std::optional<QSet<QString>> &expandedVersions() const { return m_expanded; }

private:
  void scheduleRebuild();
  void rebuild();

  QPointer<SettingsUpdates> m_updates;
  QVBoxLayout *m_layout;
  std::optional<QSet<QString>> m_expanded;
  bool m_asked = false;
  std::optional<QString> m_askedVersion;
  bool m_rebuildPending = false;
};

// The card at the foot of the section column after an update: "What's new" and the version.
class WhatsNewCard final : public QWidget {
  Q_OBJECT
public:
  static constexpr int kMinimumHeight = 6 + 24 + 8 + 18 + 10;
  WhatsNewCard(SettingsUpdates &updates, AppSettings &settings, int availableHeight, QWidget *parent = nullptr);
  void rebuild();

private:
  QPointer<SettingsUpdates> m_updates;
  AppSettings &m_settings;
  int m_height;
  QVBoxLayout *m_layout;
};

// "Version 1.4.2 · Up to date" or "1.4.2 · Update available"; nothing while unknown.
class VersionStatusLine final : public QWidget {
  Q_OBJECT
public:
  explicit VersionStatusLine(SettingsUpdates &updates, QWidget *parent = nullptr);
  [[nodiscard]] QString text() const;

private:
  QPointer<SettingsUpdates> m_updates;
  QVBoxLayout *m_layout;
  void rebuild();
};

// Whether the card shows for this version: not blank and not the one dismissed.
[[nodiscard]] bool shouldShowWhatsNew(const AppSettings &settings, const QString &version);

}  // namespace tuvo
