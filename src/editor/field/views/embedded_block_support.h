#pragma once

// What the block views embedded in the note text share: the scope that carries the text
// scaling of the surroundings, the tooltip of their controls, and a box's own rectangle.

#include <QObject>
#include <QRectF>
#include <QString>

class QWidget;

namespace tuvo {

// Attached to a block view embedded in the text; tells its dependants only of real changes.
class EmbeddedBlockScope final : public QObject {
  Q_OBJECT

public:
  EmbeddedBlockScope(QWidget *block, double textScale);
  // The nearest scope at or above `widget`; null outside any embedded block.
  [[nodiscard]] static EmbeddedBlockScope *of(const QWidget *widget);
  [[nodiscard]] double textScale() const { return m_textScale; }
  void setTextScale(double scale);

signals:
  void changed();

private:
  double m_textScale;
};

enum class TooltipTrigger { hover, manual };

// The tooltip of a control of an embedded block: inside a scope its text is scaled like the
// note's text; elsewhere it is a plain tooltip.
class BlockTooltip final : public QObject {
  Q_OBJECT

public:
  BlockTooltip(QWidget *child, QString message, TooltipTrigger trigger = TooltipTrigger::hover);
  // The text the tooltip shows where the child is now.
  [[nodiscard]] QString shownText() const;
  void show();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QWidget *m_child;
  QString m_message;
  TooltipTrigger m_trigger;
};

// Origin (0, 0) and the widget's size.
[[nodiscard]] QRectF ownRect(const QWidget &box);

}  // namespace tuvo
