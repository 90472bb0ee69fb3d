#pragma once

// Whether the story may move by itself: not when the platform asks for no animations, and not
// while a screen reader steers the desktop, whose person moves through the cards by hand.
#include <QObject>

#include <optional>

class QWidget;

namespace tuvo {

// The desktop's screen reader switch: "ScreenReaderEnabled" of the accessibility bus's status
// (org.a11y.Status on the session bus), read once and then followed as it changes.
class AccessibleNavigation final : public QObject {
  Q_OBJECT

public:
  [[nodiscard]] static AccessibleNavigation &instance();
  [[nodiscard]] bool on() const { return m_override.value_or(m_desktop); }
  // A test's own answer in place of the desktop's; none gives the desktop's back.
  void setOverride(std::optional<bool> on);

signals:
  void changed();

private:
  AccessibleNavigation();
  void setDesktop(bool on);
  Q_SLOT void onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &);

  bool m_desktop = false;
  std::optional<bool> m_override;
};

// Motion is allowed unless animations are off or accessible navigation is on.
[[nodiscard]] bool recapMotionAllowed(const QWidget *context);

}  // namespace tuvo
