#pragma once

// The layer over a shared note's text that paints the other people's carets, selections and
// names; it lets every pointer through.

#include "editor/field/views/presence_painter.h"

#include <QPointer>
#include <QWidget>

namespace tuvo {

class CoEditorCaretsOverlay;
class EditorTextField;

class CoEditorCaretsLayer final : public QWidget {
  Q_OBJECT

public:
  // Over the field's viewport; follows the field's text and scrolling and the overlay.
  CoEditorCaretsLayer(EditorTextField &field, CoEditorCaretsOverlay &overlay);

  void setDark(bool dark);
  // The people whose name shows at their caret without pointing at it.
  void setNamed(QSet<QString> userKeys);
  // The plan of the next paint, in the layer's coordinates.
  [[nodiscard]] PresencePaintPlan currentPlan();
  [[nodiscard]] const PresenceState &state() const { return m_painter.state(); }

protected:
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void rebuild();
  void followZoom();
  // Schedules a paint unless the layer shows no caret and showed none last time.
  void repaintCarets();
  [[nodiscard]] PresenceGeometry geometry() const;

  QPointer<EditorTextField> m_field;
  CoEditorCaretsOverlay &m_overlay;
  PresencePainter m_painter;
  bool m_showsCarets = false;  // the last paint drew someone's caret
};

}  // namespace tuvo
