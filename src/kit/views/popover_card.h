#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>
#include <optional>

namespace tuvo {

// The card that carries menus and popovers: card colour, radius 20, the theme's border
// side drawn over the content, between minWidth and 320 wide. Padding and widths are given
// before the window's zoom; the card keeps them and measures them at it.
class PopoverCard final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kMaxWidth = 320;
  static constexpr int kRadius = 20;

  PopoverCard(QWidget *child, QMargins padding, int minWidth, QWidget *parent = nullptr, int maxWidth = kMaxWidth);

  [[nodiscard]] QWidget *child() const { return m_child; }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override;
  [[nodiscard]] int heightForWidth(int width) const override;
  // Hovered rows inside the card tint the card colour, not the window's.
  [[nodiscard]] static QColor hoverColour();

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool event(QEvent *event) override;

private:
  [[nodiscard]] QMargins padding() const;
  void followScale();

  QWidget *m_child;
  QWidget *m_border;
  QMargins m_padding;
  int m_minWidth;
  int m_maxWidth;
};

// The floating panel of the editor (link popup, keyword tooltip): a PopoverCard's look with
// the caller's width limit.
[[nodiscard]] PopoverCard *makeRoundedPanel(QWidget *child, QMargins padding, int maxWidth, QWidget *parent = nullptr);

// Padding and radius before the window's zoom.
struct OutlinedCardStyle {
  QMargins padding;  // all zero: the child touches the border
  double radius = 12;
  std::optional<QColor> fill;          // the theme's fill when none
  std::optional<QColor> borderColour;  // the theme's divider when none
};

// A bordered card for notes and explanations: a 1 px side inside the edge, over the content.
class OutlinedCard final : public QWidget {
  Q_OBJECT

public:
  OutlinedCard(QWidget *child, OutlinedCardStyle style, QWidget *parent = nullptr);

  [[nodiscard]] QWidget *child() const { return m_child; }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override;
  [[nodiscard]] int heightForWidth(int width) const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  [[nodiscard]] QMargins padding() const;

  QWidget *m_child;
  QWidget *m_border;
  OutlinedCardStyle m_style;
};

// The size a widget asks for, within its own minimum and maximum (a plain widget with a
// fixed size has no size hint of its own).
[[nodiscard]] QSize preferredSize(const QWidget *widget);

// The width of one physical pixel in logical pixels.
[[nodiscard]] double hairlineWidth(const QWidget *context);
// The platform's request to switch animations off; views skip or shorten theirs.
[[nodiscard]] bool animationsDisabled(const QWidget *context = nullptr);
void setAnimationsDisabled(bool disabled);

}  // namespace tuvo
