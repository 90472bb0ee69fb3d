#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QPainter;

namespace tuvo {

// A round colour swatch with a thin border; a neutral fill when no colour is given.
void paintColourDot(QPainter &painter, QPointF centre, double size, const std::optional<QColor> &colour);

class ColourDot final : public QWidget {
  Q_OBJECT

public:
  ColourDot(std::optional<QColor> colour, int size, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  std::optional<QColor> m_colour;
};

}  // namespace tuvo
