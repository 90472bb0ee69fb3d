#pragma once

#include <QPointer>
#include <QWidget>

namespace tuvo {

// Its child with a ring painted over the whole area in the theme's focus colour; repaints
// whenever the given object tells that it changed (its changed() signal).
class FocusRing final : public QWidget {
  Q_OBJECT

public:
  FocusRing(QWidget *child, QObject *listenable = nullptr, QWidget *parent = nullptr);

  [[nodiscard]] QWidget *child() const { return m_child; }
  // 3 px in high-contrast mode, else 2 px.
  [[nodiscard]] double ringWidth() const;

protected:
  void resizeEvent(QResizeEvent *event) override;
  bool event(QEvent *event) override;

private:
  class Overlay;
  QPointer<QWidget> m_child;
  Overlay *m_overlay = nullptr;
};

}  // namespace tuvo
