#pragma once

#include "kit/theme/ui_theme.h"

#include <QPointer>
#include <QWidget>

namespace tuvo {

class AppRoot;
class AppSettings;
class FocusRing;
class KeyboardRevealView;

// The application window's content: the toolkit theme computed from the settings and the
// root, the home screen, and the focus views around it. Built again whenever an observed
// setting or the root's own state changes.
class AppShellView final : public QWidget {
  Q_OBJECT

public:
  AppShellView(AppRoot &root, AppSettings &settings, QWidget *parent = nullptr);
  ~AppShellView() override;

  // Takes ownership of the home screen; an empty view stands in until it is set.
  void setHome(QWidget *home);
  [[nodiscard]] QWidget *home() const { return m_home; }
  [[nodiscard]] const UiThemePtr &shownTheme() const { return m_shown; }
  // The interface text's factor: its size setting times the window's zoom.
  [[nodiscard]] double textScale() const { return m_textScale; }
  [[nodiscard]] FocusRing *focusRing() const { return m_ring; }
  [[nodiscard]] KeyboardRevealView *reveal() const { return m_reveal; }
  [[nodiscard]] int rebuilds() const { return m_rebuilds; }

  void rebuild();

signals:
  // Every rebuild, after the toolkit theme is installed: views that paint from a theme they
  // were handed (the note editors) take the new one.
  void themeShown(const tuvo::UiThemePtr &theme);

private:
  AppRoot &m_root;
  AppSettings &m_settings;
  QPointer<QWidget> m_home;
  FocusRing *m_ring = nullptr;
  KeyboardRevealView *m_reveal = nullptr;
  UiThemePtr m_shown;
  double m_textScale = 1;
  int m_rebuilds = 0;
};

}  // namespace tuvo
