#pragma once

#include "settings/settings_enums.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace tuvo {

class UiTheme;
struct IconGlyph;

// The speck colour: a faint text tone in light themes, none in dark ones.
[[nodiscard]] QColor paperSpeckColour(const UiTheme &theme);
// Paints the paper behind a note's text over an area of the given size.
void paintPaper(QPainter &painter, QSizeF size, PaperStyle style, double lineHeight, double topOffset,
                std::optional<double> scroll, const UiTheme &theme);

// The paper behind its child; ruled lines move with the scroll position it is given.
class PaperBackground final : public QWidget {
  Q_OBJECT

public:
  explicit PaperBackground(QWidget *parent = nullptr);

  void setPaper(PaperStyle style, double lineHeight, double topOffset);
  void setScroll(std::optional<double> scroll);
  [[nodiscard]] PaperStyle style() const { return m_style; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  PaperStyle m_style = PaperStyle::plain;
  double m_lineHeight = 24;
  double m_topOffset = 0;
  std::optional<double> m_scroll;
};

// The small labelled button of empty states and bars. Without an action it is disabled.
// The label is plain text: "&" is shown, never a mnemonic.
class CompactFilledButton final : public QAbstractButton {
  Q_OBJECT

public:
  CompactFilledButton(QString label, std::function<void()> onPress, const IconGlyph *icon = nullptr,
                      bool quiet = false, QWidget *parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QString label() const { return m_label; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  QString m_label;
  const IconGlyph *m_icon;
  bool m_quiet;
  bool m_hovered = false;
};

}  // namespace tuvo
