#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <optional>

namespace tuvo {

// Which children of a row fit: the status line under the editor shows as many as fit and
// always its trailing child. A child that already showed keeps showing while it grows by up
// to 15 pixels at an unchanged width, so it does not flicker away while its text changes.
class FittingRowLayout {
public:
  static constexpr double kTolerance = 15;

  struct Placement {
    bool visible = false;
    QPointF offset;
    double width = 0;  // the first child is squeezed to the available width
  };

  // sizes: every child's natural size in order, the trailing one last when `trailing`.
  QList<Placement> layout(const QList<QSizeF> &sizes, double maxWidth, double height, bool trailing);
  [[nodiscard]] double rowWidth() const { return m_rowWidth; }

private:
  std::optional<double> m_lastAvailable;
  QList<bool> m_visible;
  double m_rowWidth = 0;
};

// A row widget over FittingRowLayout: children are placed by their size hints, hidden when
// they do not fit.
class FittingRow : public QWidget {
  Q_OBJECT

public:
  explicit FittingRow(QWidget *parent = nullptr);

  void addChild(QWidget *child);
  void setTrailing(bool trailing);
  void setMaximumRowWidth(double width);
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void relayout();

  QList<QWidget *> m_children;
  FittingRowLayout m_layout;
  bool m_trailing = false;
  double m_maxWidth = 1e9;
};

}  // namespace tuvo
