#pragma once

// The mascot peeking out from behind an idle caret for 1.6 s: a layer over the whole window
// that never takes input, holding the 44 px animation at the caret.
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace tuvo {

class CaretPeekAnimation final : public QWidget {
  Q_OBJECT

public:
  CaretPeekAnimation(QImage mascot, QWidget *parent = nullptr);

  void setProgress(double t);
  [[nodiscard]] double progress() const { return m_t; }
  [[nodiscard]] bool drawsNothing() const { return m_disabled; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  QImage m_mascot;
  double m_t = 0;
  bool m_disabled = false;
};

class CaretPeekOverlay final : public QWidget {
  Q_OBJECT

public:
  // `caretTop` in the coordinates of `window`; `onDone` runs once when the run completes.
  CaretPeekOverlay(QPointF caretTop, std::function<void()> onDone, QWidget *window);
  ~CaretPeekOverlay() override;

  [[nodiscard]] CaretPeekAnimation *animation() const { return m_animation; }
  [[nodiscard]] QVariantAnimation *controller() const { return m_controller; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  CaretPeekAnimation *m_animation;
  QVariantAnimation *m_controller;
  std::function<void()> m_onDone;
};

}  // namespace tuvo
