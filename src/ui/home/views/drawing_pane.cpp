#include "ui/home/views/drawing_pane.h"

#include "core/ids.h"
#include "ui/home/views/home_view_helpers.h"
#include "ui/theme/ui_theme.h"
#include "ui/theme/views/toolkit_style.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace tuvo {

namespace {

// The title is the body's first line; what stands below it is kept as it is.
QString titleOf(const QString &body) {
  const qsizetype lineBreak = body.indexOf(QLatin1Char('\n'));
  return lineBreak < 0 ? body : body.left(lineBreak);
}

QString withTitle(const QString &body, const QString &title) {
  const qsizetype lineBreak = body.indexOf(QLatin1Char('\n'));
  return lineBreak < 0 ? title : title + body.mid(lineBreak);
}

QPainterPath freehandPath(const QList<QPointF> &points) {
  QPainterPath path;
  if (points.isEmpty()) return path;
  path.moveTo(points[0]);
  // A tap leaves a dot: the round cap of a tiny segment.
  if (points.size() == 1 || (points.size() == 2 && points[1] == points[0])) {
    path.lineTo(points[0] + QPointF(0.01, 0));
    return path;
  }
  for (qsizetype i = 1; i + 1 < points.size(); ++i) path.quadTo(points[i], (points[i] + points[i + 1]) / 2);
  path.lineTo(points.last());
  return path;
}

void paintElement(QPainter &p, const DrawingElement &e, const QColor &ink, const QFont &baseFont) {
  const QColor colour = e.colour() ? QColor::fromRgba(*e.colour()) : ink;
  QPen pen(colour, e.strokeWidth(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const QList<QPointF> points = e.pointList();
  switch (e.kind()) {
    case DrawKind::pen:
      p.drawPath(freehandPath(points));
      break;
    case DrawKind::rect: {
      const QRectF r = e.bounds();
      const double radius = std::min(std::min(r.width(), r.height()) / 4, 8.0);
      p.drawRoundedRect(r, radius, radius);
      break;
    }
    case DrawKind::ellipse:
      p.drawEllipse(e.bounds());
      break;
    case DrawKind::line:
      if (points.size() >= 2) p.drawLine(points[0], points[1]);
      break;
    case DrawKind::arrow: {
      if (points.size() < 2) break;
      const QPointF from = points[0];
      const QPointF to = points[1];
      p.drawLine(from, to);
      const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
      if (length <= 0) break;
      const double head = std::min(length / 2, 2.5 * e.strokeWidth() + 10);
      const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
      const double wing = 5 * std::numbers::pi / 6;
      QPainterPath path;
      path.moveTo(to + head * QPointF(std::cos(angle + wing), std::sin(angle + wing)));
      path.lineTo(to);
      path.lineTo(to + head * QPointF(std::cos(angle - wing), std::sin(angle - wing)));
      p.drawPath(path);
      break;
    }
    case DrawKind::text: {
      if (points.isEmpty() || !(e.fontSize() > 0)) break;
      QFont font = baseFont;
      font.setPixelSize(std::max(1, int(std::lround(std::min(e.fontSize(), 2000.0)))));
      p.setFont(font);
      p.drawText(QRectF(points[0], QSizeF(1e6, 1e6)), Qt::AlignLeft | Qt::AlignTop, e.text());
      break;
    }
  }
}

}  // namespace

// ---- the pane

DrawingPane::DrawingPane(DrawingEditorPane pane, QWidget *parent, DrawingPaneStyle style)
    : QWidget(parent), m_pane(std::move(pane)), m_style(style) {
  setObjectName(m_pane.key);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(m_style.margin, m_style.margin / 2, m_style.margin, 0);
  column->setSpacing(2);
  m_title = new QLineEdit(this);
  m_title->setObjectName(QStringLiteral("drawing-title"));
  m_title->setPlaceholderText(QStringLiteral("Untitled drawing"));
  m_title->setFrame(false);
  m_title->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
  connect(m_title, &QLineEdit::textEdited, this, &DrawingPane::onTitleEdited);
  // Enter hands the keyboard to the canvas, as "done" does.
  connect(m_title, &QLineEdit::returnPressed, this, [this] { m_canvas->setFocus(Qt::OtherFocusReason); });
  column->addWidget(m_title);
  m_subtitle = new QLabel(this);
  m_subtitle->setObjectName(QStringLiteral("drawing-subtitle"));
  setTextSize(m_subtitle, m_style.subtitleSize);
  column->addWidget(m_subtitle);
  m_canvas = new DrawingCanvas(*this, m_style, this);
  column->addWidget(m_canvas, 1);
  // Made ready to type, the pane hands the keyboard to its title.
  setFocusProxy(m_title);
  apply();
}

DrawingPane::~DrawingPane() = default;

QString DrawingPane::subtitleText(const QString &editedLabel, qsizetype shapes) {
  if (shapes <= 0) return {};
  return editedLabel + QStringLiteral(" · ") + QString::number(shapes) +
         (shapes == 1 ? QStringLiteral(" shape") : QStringLiteral(" shapes"));
}

void DrawingPane::setPane(DrawingEditorPane pane) {
  const bool otherNote = pane.noteId != m_pane.noteId;
  m_pane = std::move(pane);
  setObjectName(m_pane.key);
  apply();
  if (otherNote) m_canvas->drawingChanged();
}

void DrawingPane::apply() {
  const UiTheme &ui = currentUiTheme(this);
  QFont titleFont = font();
  titleFont.setPixelSize(m_style.titleSize);
  m_title->setFont(titleFont);
  const QString title = titleOf(m_pane.title);
  if (m_title->text() != title) {
    // The store's answer to another device's edit; the caret stays where it can.
    const int caret = m_title->cursorPosition();
    m_title->setText(title);
    m_title->setCursorPosition(std::min<int>(caret, int(title.size())));
  }
  m_title->setReadOnly(m_pane.readOnly);
  QPalette muted = m_subtitle->palette();
  muted.setColor(QPalette::WindowText, ui.textMuted.toQColor());
  m_subtitle->setPalette(muted);
  const QString subtitle = subtitleText(m_pane.subtitle, m_pane.drawing.elements().size());
  m_subtitle->setText(subtitle);
  m_subtitle->setVisible(!subtitle.isEmpty());
  m_canvas->setCursor(m_pane.readOnly ? Qt::ArrowCursor : Qt::CrossCursor);
  m_canvas->update();
}

void DrawingPane::onTitleEdited(const QString &title) {
  if (m_pane.readOnly || !m_pane.onTitleChanged) return;
  const QString body = withTitle(m_pane.title, title);
  m_pane.title = body;
  // A copy: the store's answer rebuilds the pane, which replaces the callback.
  const auto changed = m_pane.onTitleChanged;
  changed(body);
}

void DrawingPane::commitDrawing(Drawing drawing) {
  if (m_pane.readOnly || !m_pane.onChanged) return;
  // Shown at once; the store's answer confirms it through setPane.
  m_pane.drawing = drawing;
  apply();
  // A copy: the store's answer rebuilds the pane, which replaces the callback.
  const auto changed = m_pane.onChanged;
  changed(drawing);
}

// ---- the canvas

DrawingCanvas::DrawingCanvas(DrawingPane &pane, const DrawingPaneStyle &style, QWidget *parent)
    : QWidget(parent), m_pane(pane), m_style(style) {
  setObjectName(QStringLiteral("drawing-surface"));
  setFocusPolicy(Qt::ClickFocus);
  setAccessibleName(QStringLiteral("drawing canvas"));
}

void DrawingCanvas::drawingChanged() {
  m_fitted = false;
  m_stroke.reset();
  fit();
  update();
}

void DrawingCanvas::fit() {
  if (m_fitted || width() <= 0 || height() <= 0) return;
  m_fitted = true;
  const QList<DrawingElement> &elements = m_pane.pane().drawing.elements();
  m_zoom = 1;
  m_pan = {};
  if (elements.isEmpty()) return;
  QRectF extent;
  for (const DrawingElement &e : elements) {
    const double grow = e.strokeWidth();
    extent = extent.united(e.bounds().adjusted(-grow, -grow, grow, grow));
  }
  const double pad = m_style.fitPadding;
  // A small drawing is shown at its own size, never enlarged.
  m_zoom = std::min({(width() - 2 * pad) / std::max(extent.width(), 1.0),
                     (height() - 2 * pad) / std::max(extent.height(), 1.0), 1.0});
  if (!(m_zoom > 0)) m_zoom = 1;
  m_pan = QPointF(width() / 2.0, height() / 2.0) - extent.center() * m_zoom;
}

void DrawingCanvas::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  fit();
}

void DrawingCanvas::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = ui.text.toQColor();
  // The dot grid: coarser in steps of four so that it never gets denser than 12 px.
  double spacing = m_zoom * 22;
  while (spacing < 12) spacing *= 4;
  QColor dot = ink;
  dot.setAlphaF(0.08);
  p.setPen(QPen(dot, 2, Qt::SolidLine, Qt::RoundCap));
  const auto first = [spacing](double offset) { return offset - std::floor(offset / spacing) * spacing; };
  for (double x = first(m_pan.x()); x < width(); x += spacing) {
    for (double y = first(m_pan.y()); y < height(); y += spacing) p.drawPoint(QPointF(x, y));
  }
  p.translate(m_pan);
  p.scale(m_zoom, m_zoom);
  for (const DrawingElement &e : m_pane.pane().drawing.elements()) paintElement(p, e, ink, font());
  if (m_stroke) {
    QList<QPointF> points;
    for (qsizetype i = 0; i + 1 < m_stroke->size(); i += 2) points.append({(*m_stroke)[i], (*m_stroke)[i + 1]});
    p.setPen(QPen(ink, m_style.penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(freehandPath(points));
  }
}

void DrawingCanvas::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton || m_pane.pane().readOnly) return QWidget::mousePressEvent(event);
  const QPointF at = toCanvas(event->position());
  m_stroke = QList<double>{at.x(), at.y()};
  update();
}

void DrawingCanvas::mouseMoveEvent(QMouseEvent *event) {
  if (!m_stroke) return QWidget::mouseMoveEvent(event);
  const QPointF at = toCanvas(event->position());
  m_stroke->append(at.x());
  m_stroke->append(at.y());
  update();
}

void DrawingCanvas::mouseReleaseEvent(QMouseEvent *event) {
  if (!m_stroke || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  QList<double> points = *std::exchange(m_stroke, std::nullopt);
  const DrawingEditorPane &pane = m_pane.pane();
  if (pane.readOnly || !pane.onChanged) return;
  QList<DrawingElement> elements = pane.drawing.elements();
  elements.append(DrawingElement(newUuidV4(), DrawKind::pen, std::move(points), pane.drawing.nextZ(), std::nullopt,
                                 m_style.penWidth));
  m_pane.commitDrawing(Drawing::create(std::move(elements)));
}

}  // namespace tuvo
