#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace tuvo {

class PointerScopeBinding;

// Slides its child in from the side of each back or forward step of the nearest pointer
// scope's pulse: 24 px and 40 % opacity to rest over 180 ms.
class StepSlide final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kDurationMs = 180;
  static constexpr double kDistance = 24;

  explicit StepSlide(QWidget *child, QWidget *parent = nullptr);
  ~StepSlide() override;

  // Follows the pulse of a pointer scope (or none); the old subscription goes. The binding
  // may die first (siblings are deleted in any order), so it is watched.
  void listenTo(PointerScopeBinding *binding);
  [[nodiscard]] QWidget *child() const { return m_child; }
  [[nodiscard]] int direction() const { return m_direction; }
  [[nodiscard]] bool isRunning() const;
  // The child's horizontal shift and opacity at animation value t (0 … 1).
  [[nodiscard]] static std::pair<double, double> frameAt(double t, int direction);

  [[nodiscard]] QSize sizeHint() const override;

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void start(int direction);
  void applyFrame(double value);

  QWidget *m_child;
  QGraphicsOpacityEffect *m_opacity;
  QVariantAnimation *m_animation;
  QPointer<PointerScopeBinding> m_binding;
  std::optional<int> m_subscription;
  int m_direction = 1;
};

}  // namespace tuvo
