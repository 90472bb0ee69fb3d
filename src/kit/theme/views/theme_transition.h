#pragma once

#include "kit/theme/ui_theme.h"

#include <QObject>
#include <QPointer>

class QApplication;
class QVariantAnimation;

namespace tuvo {

// Moves the installed toolkit theme to a new UiTheme over 200 ms by interpolating the two
// records. Frames update only the palette and the current theme; the style sheet is
// rebuilt once, when the new theme has arrived, because re-polishing every widget per
// frame is far too slow.
class ThemeTransition : public QObject {
  Q_OBJECT

public:
  static constexpr int kDurationMs = 200;

  explicit ThemeTransition(QApplication &app, QObject *parent = nullptr);

  // Installs at once when no theme is installed yet or the target is already shown.
  void show(const UiThemePtr &target);
  [[nodiscard]] bool isRunning() const;

signals:
  void finished();

private:
  void frame(double t);

  QApplication &m_app;
  QPointer<QVariantAnimation> m_animation;
  UiThemePtr m_from;
  UiThemePtr m_to;
};

}  // namespace tuvo
