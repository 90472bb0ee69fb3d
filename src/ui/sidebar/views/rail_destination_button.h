#pragma once

#include "kit/icon_glyph.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>

class QVariantAnimation;

namespace tuvo {

// The rail's red count pill; above 99 it reads "99+".
class RailBadge final : public QWidget {
  Q_OBJECT

public:
  explicit RailBadge(int count, QWidget *parent = nullptr);
  [[nodiscard]] QString text() const;
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  int m_count;
};

struct RailDestinationConfig {
  QString key;
  IconGlyph icon;
  QString label;
  QString spokenLabel;  // the label when empty
  bool selected = false;
  int badge = 0;
  std::function<void()> onTap;
};

// One destination of the rail: an icon over a short label in a 60 px square, a column
// 76 px wide, both at the interface's zoom. Its fill eases between plain, hovered and selected.
class RailDestinationButton final : public QAbstractButton {
  Q_OBJECT

public:
  static constexpr int kColumnWidth = 76;
  static constexpr int kSquare = 60;

  explicit RailDestinationButton(RailDestinationConfig config, QWidget *parent = nullptr);

  void setConfig(RailDestinationConfig config);
  [[nodiscard]] const RailDestinationConfig &config() const { return m_config; }
  [[nodiscard]] bool isHovered() const { return m_hovered; }
  [[nodiscard]] RailBadge *badge() const { return m_badge; }
  // The fill the square settles on for the current state.
  [[nodiscard]] QColor targetFill() const;
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  [[nodiscard]] QRect squareRect() const;
  void applyScale();
  void animateFill();

  RailDestinationConfig m_config;
  bool m_hovered = false;
  QColor m_fill;
  QVariantAnimation *m_animation = nullptr;
  RailBadge *m_badge = nullptr;
};

}  // namespace tuvo
