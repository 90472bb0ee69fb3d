/*
 * Draws other people's carets as a child widget of the field's viewport. The overlay's peers are
 * copied into the painter's state on each rebuild, while text changes, scrolling, zoom, theme and
 * pointer moves only ask for another paint. Each paint then builds a fresh plan from that state,
 * the field's current text and callbacks that look up positions in the field. The field is held
 * weakly and may go first; the overlay is a plain reference and must outlive the layer's use of
 * it.
 */
#include "editor/field/views/coeditor_carets_layer.h"

#include "editor/field/coeditor_carets_overlay.h"
#include "editor/field/line_index.h"
#include "editor/field/views/editor_text_field.h"
#include "kit/theme/interface_scale.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tuvo {

namespace {
// Label size in pixels at zoom 1; followZoom scales it.
constexpr double kLabelFontSize = 12;
}

// Being a child of the viewport, the layer is deleted with it. The state is filled by rebuild
// before show, so the first paint already has the peers.
CoEditorCaretsLayer::CoEditorCaretsLayer(EditorTextField &field, CoEditorCaretsOverlay &overlay)
    : QWidget(field.viewport()), m_field(&field), m_overlay(overlay) {
  setObjectName(QStringLiteral("coeditor-carets"));
  // The layer gets no mouse events of its own because of this, so the pointer is followed through
  // the event filter on the viewport.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  followZoom();
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] {
    followZoom();
    repaintCarets();
  });
  // A child widget does not resize with its parent by itself; the filter also reports the
  // viewport's size changes.
  field.viewport()->installEventFilter(this);
  setGeometry(field.viewport()->rect());
  connect(&field, &EditorTextField::textChanged, this, &CoEditorCaretsLayer::repaintCarets);
  connect(&field, &EditorTextField::scrolled, this, &CoEditorCaretsLayer::repaintCarets);
  connect(&overlay, &CoEditorCaretsOverlay::rebuilt, this, &CoEditorCaretsLayer::rebuild);
  rebuild();
  raise();
  show();
}

void CoEditorCaretsLayer::followZoom() {
  // The names are laid out at the window's zoom, without the interface text size.
  const double zoom = interfaceScale().zoom;
  QFont font = this->font();  // the field's, over whose viewport it lies
  // Rounded to whole pixels, at zoom 1.25 giving 15; the lower bound of 1 keeps the size valid, as
  // Qt rejects a pixel size of 0.
  font.setPixelSize(std::max(1, int(std::lround(kLabelFontSize * zoom))));
  font.setWeight(QFont::Normal);
  m_painter.setZoom(zoom);
  m_painter.setLabelFont(font);
}

void CoEditorCaretsLayer::setDark(bool dark) {
  m_painter.setDark(dark);
  repaintCarets();
}

void CoEditorCaretsLayer::setNamed(QSet<QString> userKeys) {
  m_painter.setNamed(std::move(userKeys));
  repaintCarets();
}

// Replaces the whole state rather than patching it, so a peer who left disappears. The overlay's
// text travels with the offsets, apart from the field's current text that currentPlan passes.
void CoEditorCaretsLayer::rebuild() {
  PresenceState state;
  state.text = m_overlay.answer().text;
  for (const CoEditorPeer &peer : m_overlay.drawnPeers())
    state.carets.append({peer.userId, peer.userId, peer.name, peer.start, peer.end, peer.expiring});
  m_painter.setState(std::move(state));
  repaintCarets();
}

void CoEditorCaretsLayer::repaintCarets() {
  // The layer lies over the whole text: repainted with nothing to show, it would repaint every
  // line under it on each keystroke of a note nobody else has open.
  if (m_showsCarets || !m_painter.state().carets.isEmpty()) update();
}

// The callbacks turn the field's text coordinates into the layer's by subtracting the scroll
// offset when called: a caret at y 500 with the field scrolled by 420 lands at 80. They hold the
// field weakly and answer with nothing once it is gone.
PresenceGeometry CoEditorCaretsLayer::geometry() const {
  PresenceGeometry g;
  EditorTextField *field = m_field.data();
  if (!field) return g;
  g.field = QRectF(rect());
  QPointer<EditorTextField> live = field;
  g.caretRect = [live](qsizetype offset) -> std::optional<QRectF> {
    EditorTextField *f = live.data();
    const std::optional<QRectF> r = f ? f->caretRectFor({offset, TextAffinity::Downstream}) : std::nullopt;
    if (!r) return std::nullopt;
    return r->translated(0, -f->scrollOffset());
  };
  g.textBoxes = [live](qsizetype from, qsizetype to) {
    QList<QRectF> out;
    EditorTextField *f = live.data();
    if (!f) return out;
    for (const QRectF &box : f->textBoxesFor({from, to})) out.append(box.translated(0, -f->scrollOffset()));
    return out;
  };
  // Left unset when the field has no table lookup, and tested again inside, since the field's
  // lookup can change after this geometry is made.
  if (field->tableGeometry().caret)
    g.tableCaret = [live](qsizetype offset) -> std::optional<QRectF> {
      EditorTextField *f = live.data();
      const std::optional<QRectF> r = f && f->tableGeometry().caret ? f->tableGeometry().caret(offset) : std::nullopt;
      if (!r) return std::nullopt;
      return r->translated(0, -f->scrollOffset());
    };
  if (field->tableGeometry().selection)
    g.tableSelection = [live](qsizetype anchor, qsizetype head) {
      QList<QRectF> out;
      EditorTextField *f = live.data();
      if (!f || !f->tableGeometry().selection) return out;
      const LineIndex &lines = f->lineIndex();
      const qsizetype from = std::min(anchor, head);
      const qsizetype to = std::max(anchor, head);
      // The lookup takes one line and offsets within it, so the selection is cut per line. With
      // lines at 0 to 9 and 10 to 19, a selection from 5 to 14 asks for 5 to 9 on the first and 0
      // to 4 on the second. The head may precede the anchor.
      for (qsizetype line = lines.lineOf(from); line <= lines.lineOf(to) && line < lines.lineCount(); ++line) {
        const qsizetype start = lines.lineStart(line);
        const qsizetype a = std::max(from, start) - start;
        const qsizetype b = std::min(to, lines.lineEnd(line)) - start;
        // Skips empty lines and a selection that covers only a line's break.
        if (b <= a) continue;
        if (const std::optional<QList<QRectF>> boxes = f->tableGeometry().selection(line, a, b))
          for (const QRectF &box : *boxes) out.append(box.translated(0, -f->scrollOffset()));
      }
      return out;
    };
  return g;
}

PresencePaintPlan CoEditorCaretsLayer::currentPlan() {
  EditorTextField *field = m_field.data();
  if (!field) return {};
  // The width must be set before planning, as it may have changed since the last paint.
  m_painter.setWidth(width());
  return m_painter.plan(geometry(), field->text());
}

void CoEditorCaretsLayer::paintEvent(QPaintEvent *) {
  // Recorded before the early return: after the last caret goes, one more paint clears it and
  // resets the flag, and from then on repaintCarets does nothing.
  m_showsCarets = !m_painter.state().carets.isEmpty();
  if (!m_showsCarets) return;
  QPainter painter(this);
  m_painter.paint(painter, currentPlan());
}

bool CoEditorCaretsLayer::eventFilter(QObject *watched, QEvent *event) {
  EditorTextField *field = m_field.data();
  if (field && watched == field->viewport()) {
    switch (event->type()) {
      case QEvent::Resize:
        setGeometry(field->viewport()->rect());
        break;
      case QEvent::MouseMove:
        // Viewport coordinates serve unchanged, as the layer covers the viewport from its origin.
        m_painter.setPointer(static_cast<QMouseEvent *>(event)->position());
        repaintCarets();
        break;
      case QEvent::Leave:
        m_painter.setPointer(std::nullopt);
        repaintCarets();
        break;
      default:
        break;
    }
  }
  // The event is only watched, so the field still handles it.
  return QWidget::eventFilter(watched, event);
}

}  // namespace tuvo
