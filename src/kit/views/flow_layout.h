#pragma once

// Lays its items out in rows that wrap at the available width, with the same gap between
// items and between rows. The gap is given before the window's zoom and measured at it.
#include <QLayout>
#include <QList>

namespace tuvo {

class FlowLayout final : public QLayout {
public:
  explicit FlowLayout(int gap, QWidget *parent = nullptr);
  ~FlowLayout() override;

  void addItem(QLayoutItem *item) override;
  [[nodiscard]] int count() const override { return int(m_items.size()); }
  [[nodiscard]] QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
  QLayoutItem *takeAt(int index) override;
  [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  void setGeometry(const QRect &rect) override;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSize() const override;

private:
  int arrange(const QRect &rect, bool place) const;
  [[nodiscard]] int gap() const;

  QList<QLayoutItem *> m_items;
  int m_gap;
};

}  // namespace tuvo
