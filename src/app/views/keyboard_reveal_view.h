#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

namespace tuvo {

// Scrolls a control into view when keyboard navigation moves the focus onto a control that
// no enclosing scroll area shows; pointer focus and partly visible controls never scroll.
class KeyboardRevealView final : public QObject {
  Q_OBJECT

public:
  explicit KeyboardRevealView(QWidget *scope);
  ~KeyboardRevealView() override;

  [[nodiscard]] bool keyboardMode() const { return m_keyboardMode; }
  // Runs the check of the last focus change now instead of after the next frame.
  void revealNow();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void onFocusChanged(QWidget *now);

  QPointer<QWidget> m_scope;
  QPointer<QWidget> m_pending;
  bool m_keyboardMode = false;
};

// The part of the screen every scroll area around `widget` shows, in global coordinates;
// none when a scroll area is not laid out yet.
[[nodiscard]] std::optional<QRect> visibleArea(const QWidget *widget);

}  // namespace tuvo
