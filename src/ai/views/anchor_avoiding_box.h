#pragma once

// Holds a child that steps out of the way of another view: while the anchor reaches up into
// the child's upper 56 px, the child is not drawn. Its place in the layout stays.
#include <QPointer>
#include <QWidget>

namespace tuvo {

class AnchorAvoidingBox : public QWidget {
  Q_OBJECT

public:
  static constexpr int kKeptClear = 56;

  explicit AnchorAvoidingBox(QWidget *anchor = nullptr, QWidget *parent = nullptr);

  void setChild(QWidget *child);
  [[nodiscard]] QWidget *child() const { return m_child; }
  void setAnchor(QWidget *anchor);
  [[nodiscard]] QWidget *anchor() const { return m_anchor; }
  // Whether the child is drawn now.
  [[nodiscard]] bool childPainted() const;
  [[nodiscard]] int repaintRequests() const { return m_repaints; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void moveEvent(QMoveEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  [[nodiscard]] bool covered() const;
  void refresh();

  QPointer<QWidget> m_child;
  QPointer<QWidget> m_anchor;
  QMetaObject::Connection m_anchorGone;
  int m_repaints = 0;
};

}  // namespace tuvo
