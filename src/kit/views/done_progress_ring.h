#pragma once

#include "kit/progress_ring.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QPainter;
class QVariantAnimation;

namespace tuvo {

// Paints a ring shape into `box` (its top-left is the shape's origin).
void paintRing(QPainter &painter, const RingShape &shape, QPointF origin, const QColor &ringColour,
               const QColor &fillColour, const QColor &checkColour);
// The ring of a recap; the 14 px ring beside other progress is ProgressRing.
void paintRecapRing(QPainter &painter, const QRectF &box, double value, const QColor &colour);

// The ring beside a checklist: fills as items are done, a ticked disc when all are.
class DoneProgressRing final : public QWidget {
  Q_OBJECT

public:
  struct Colours {
    QColor fill;
    QColor check;
    std::optional<QColor> ring;  // the theme's track when none
  };

  DoneProgressRing(int done, int total, Colours colours, int size, QWidget *parent = nullptr);

  // Animates from the value shown to the new fraction.
  void setProgress(int done, int total);
  void setColours(Colours colours);
  [[nodiscard]] double shownValue() const { return m_shown; }
  [[nodiscard]] double targetValue() const;
  [[nodiscard]] QColor ringColour() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  Colours m_colours;
  double m_shown;
  QVariantAnimation *m_animation;
};

}  // namespace tuvo
