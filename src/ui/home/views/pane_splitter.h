#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace tuvo {

struct PaneSplitterStyle {
  int strip = 9;  // the divider's pointer area, centred on the boundary
  double line = 0.5;
  double highlightedLine = 1.5;
  int animationMs = 120;
};

class PaneSplitter;

// The thin line between two panes; drag it to resize them, double-click to equalise.
class PaneDivider final : public QWidget {
  Q_OBJECT

public:
  PaneDivider(PaneSplitter &splitter, int index, const PaneSplitterStyle &style);

  [[nodiscard]] int index() const { return m_index; }
  [[nodiscard]] bool isHighlighted() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
  void animate();

  PaneSplitter &m_splitter;
  int m_index;
  const PaneSplitterStyle &m_style;
  std::optional<double> m_lastX;  // global x of the last drag update
  QVariantAnimation *m_highlight = nullptr;
};

// Lays panes out side by side from their width weights. The weights belong to the tab:
// the splitter only reports new fractions (resize) and the equalise request.
class PaneSplitter final : public QWidget {
  Q_OBJECT

public:
  explicit PaneSplitter(PaneSplitterStyle style = {}, QWidget *parent = nullptr);

  std::function<void(const QList<double> &fractions)> onResize;
  std::function<void()> onEqualise;

  // Takes the panes (reparented here; panes no longer listed are handed back to the caller
  // by being hidden and left without a parent change) and lays them out.
  void setPanes(const QList<QWidget *> &panes, const QList<double> &weights);
  // The panes still alive: the owner may delete a pane it took away before the next setPanes.
  [[nodiscard]] QList<QWidget *> panes() const;
  [[nodiscard]] const QList<double> &lastWidths() const { return m_widths; }
  [[nodiscard]] int dividerCount() const { return int(m_dividers.size()); }
  [[nodiscard]] PaneDivider *divider(int j) const { return m_dividers.value(j); }
  [[nodiscard]] std::optional<int> hovered() const { return m_hovered; }
  [[nodiscard]] std::optional<int> dragged() const { return m_dragged; }

  // Divider j moved by dx pixels.
  void resizeAt(int j, double dx);

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  friend class PaneDivider;
  void layoutFromWeights();
  void place();

  PaneSplitterStyle m_style;
  QList<QPointer<QWidget>> m_panes;
  QList<double> m_weights;
  QList<double> m_widths;
  QList<PaneDivider *> m_dividers;
  std::optional<int> m_hovered;
  std::optional<int> m_dragged;
};

}  // namespace tuvo
