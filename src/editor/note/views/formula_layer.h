#pragma once

#include "editor/markdown/styling/styled_text.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

namespace tuvo {

class EditorTextField;
class FormulaRenderCache;

// Draws the typeset formulas of the visible lines into the room the text left for them, over
// the field's viewport; pointer events pass through to the text.
class FormulaLayer final : public QWidget {
  Q_OBJECT

public:
  // The styled pieces of the line [start, end).
  using LinePieces = std::function<QList<markdown::StyledPiece>(qsizetype start, qsizetype end)>;

  FormulaLayer(EditorTextField &field, std::shared_ptr<FormulaRenderCache> cache, LinePieces pieces);

  // Follows the viewport after a layout or a scroll.
  void place();
  // How many formulas the last paint drew typeset and as source.
  [[nodiscard]] int drawnTypeset() const { return m_drawnTypeset; }
  [[nodiscard]] int drawnSource() const { return m_drawnSource; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  // One formula as drawn: its image in `drawn` once typeset, its source in `box` until then.
  struct Item {
    quintptr view = 0;
    bool typeset = false;
    QRectF box;
    QRectF drawn;
    friend bool operator==(const Item &, const Item &) = default;
  };
  [[nodiscard]] QList<Item> itemsInView() const;
  [[nodiscard]] QImage imageOf(quintptr handle, QSizeF size, qreal ratio);

  EditorTextField &m_field;
  std::shared_ptr<FormulaRenderCache> m_cache;
  LinePieces m_pieces;
  QHash<quintptr, QImage> m_images;
  QList<Item> m_placed;
  int m_drawnTypeset = 0;
  int m_drawnSource = 0;
};

}  // namespace tuvo
