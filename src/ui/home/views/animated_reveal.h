#pragma once

#include <QWidget>

#include <chrono>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace tuvo {

// Opens and closes a child smoothly: its height and opacity follow the reveal's value, and
// a closed reveal shows nothing and takes no room. A change of mind while it moves turns it
// round from where it is.
class AnimatedReveal final : public QWidget {
  Q_OBJECT

public:
  static constexpr std::chrono::milliseconds kOpening{120};
  static constexpr std::chrono::milliseconds kClosing{160};

  AnimatedReveal(QWidget *child, bool revealed, QWidget *parent = nullptr);

  void setRevealed(bool revealed);
  [[nodiscard]] bool revealed() const { return m_revealed; }
  [[nodiscard]] QWidget *child() const { return m_child; }
  // The controller's value, 0 (closed) to 1 (open), before easing.
  [[nodiscard]] double value() const { return m_value; }
  [[nodiscard]] bool running() const;
  [[nodiscard]] QVariantAnimation *animation() const { return m_animation; }
  // The value through the reveal's curve: the share of the child's height shown.
  [[nodiscard]] double shownFraction() const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void apply(double value);

  QWidget *m_child;
  QVariantAnimation *m_animation;
  QGraphicsOpacityEffect *m_opacity;
  bool m_revealed;
  double m_value;
};

}  // namespace tuvo
