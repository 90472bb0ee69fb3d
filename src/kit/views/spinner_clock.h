#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>

class QVariantAnimation;
class QWidget;

namespace tuvo {

// The turning of a looping spinner drawn by `owner`. It turns only while it is wanted and
// the owner is on screen: hidden, in a minimised window or scrolled out of its viewport, a
// spinner asks for no paints. One scrolled back into view is painted, which starts it again.
class SpinnerClock final : public QObject {
public:
  SpinnerClock(QWidget *owner, std::chrono::milliseconds period);

  // Whether the owner shows something spinning.
  void setWanted(bool wanted);
  [[nodiscard]] bool wanted() const { return m_wanted; }
  // Whether it turns at this moment.
  [[nodiscard]] bool running() const;
  // Degrees turned, 0 to 360.
  [[nodiscard]] double angle() const;
  // From the owner's paint: drawn means on screen.
  void painted();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  [[nodiscard]] bool onScreen() const;
  void refresh();
  void watchWindow();

  QWidget *m_owner;
  QPointer<QWidget> m_window;
  QVariantAnimation *m_animation;
  bool m_wanted = false;
};

}  // namespace tuvo
