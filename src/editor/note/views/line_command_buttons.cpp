/*
 * Keeps plus buttons beside a text field's empty lines in step with its text, selection, focus and
 * pointer. Field signals and hover() lead to refresh(), which queues one rebuildMarks(); when the
 * marks it works out differ from the last ones, rebuildButtons() replaces the widgets. Marks are
 * kept in content coordinates and place() turns them into viewport positions, so scrolling moves
 * the buttons without rebuilding them. m_marks and m_buttons run in parallel, index for index.
 */
#include "editor/note/views/line_command_buttons.h"

#include "editor/field/views/editor_text_field.h"
#include "kit/icon_glyph.h"
#include "kit/views/glyph_icon.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace tuvo {

std::optional<qsizetype> emptyLineStartAt(const QString &text, qsizetype offset) {
  if (offset < 0 || offset > text.size()) return std::nullopt;
  // In "a\n\nb", offset 2 finds the break at 1, so the line starts at 2; the next break is at 2 as
  // well, so the line is empty. Offset 0 is handled apart because lastIndexOf() takes a start of
  // -1 as the last character. With no break before the offset, -1 + 1 gives 0.
  const qsizetype start = offset == 0 ? 0 : text.lastIndexOf(u'\n', offset - 1) + 1;
  const qsizetype next = text.indexOf(u'\n', start);
  const qsizetype end = next < 0 ? text.size() : next;
  if (end != start) return std::nullopt;
  return start;
}

LineCommandButton::LineCommandButton(bool hovered, std::function<void()> onPress, QWidget *parent)
    : QWidget(parent), m_hovered(hovered), m_onPress(std::move(onPress)) {
  setObjectName(QStringLiteral("line-commands"));
  setToolTip(QStringLiteral("Commands"));
  setAccessibleName(QStringLiteral("Commands"));
  // The field keeps the focus when a button is pressed; the caret's mark depends on it.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  const int size = interfaceScale().lengthPx(LineCommandButtons::kButtonSize);
  setFixedSize(size, size);
}

void LineCommandButton::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (m_hovered) {
    p.setPen(Qt::NoPen);
    p.setBrush(ui.hoverTint().toQColor());
    const double radius = interfaceScale().length(6);
    p.drawRoundedRect(QRectF(rect()), radius, radius);
  }
  // The glyph at 16 of the button's 22, centred.
  const double glyph = width() * 16.0 / LineCommandButtons::kButtonSize;
  const QRectF box((width() - glyph) / 2, (height() - glyph) / 2, glyph, glyph);
  paintGlyph(p, iconAdd(), box, (m_hovered ? ui.text : ui.textFaint).toQColor());
}

void LineCommandButton::mousePressEvent(QMouseEvent *event) {
  // Accepted for every mouse button, so the press doesn't travel on to the viewport below.
  event->accept();
  if (event->button() != Qt::LeftButton || !m_onPress) return;
  // The copy keeps the callable alive should the call destroy this button and m_onPress with it.
  const std::function<void()> press = m_onPress;
  press();
}

LineCommandButtons::LineCommandButtons(EditorTextField &field, LineCommandInputs inputs)
    : QObject(&field), m_field(field), m_in(std::move(inputs)) {
  field.viewport()->installEventFilter(this);
  connect(&field, &EditorTextField::textChanged, this, &LineCommandButtons::refresh);
  connect(&field, &EditorTextField::selectionChangedBy, this, &LineCommandButtons::refresh);
  connect(&field, &EditorTextField::focusChanged, this, &LineCommandButtons::refresh);
  connect(&field, &EditorTextField::scrolled, this, &LineCommandButtons::place);
  // They sit in the window's margin, so they follow the window's zoom, not the note text's.
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, &LineCommandButtons::place);
}

LineCommandButtons::~LineCommandButtons() {
  // The buttons are children of the viewport, not of this object, so they are deleted here; those
  // the viewport has already destroyed read as null.
  for (const QPointer<LineCommandButton> &b : std::as_const(m_buttons)) delete b.data();
}

QList<LineCommandButton *> LineCommandButtons::buttons() const {
  QList<LineCommandButton *> out;
  for (const QPointer<LineCommandButton> &b : m_buttons)
    if (LineCommandButton *button = b.data()) out.append(button);
  return out;
}

void LineCommandButtons::refresh() {
  if (m_refreshScheduled) return;
  m_refreshScheduled = true;
  // Runs once control is back in the event loop, so an edit that changes text and selection
  // together costs one rebuild. The flag is cleared first, so a refresh() made during the rebuild
  // queues another.
  QTimer::singleShot(0, this, [this] {
    m_refreshScheduled = false;
    rebuildMarks();
  });
}

void LineCommandButtons::hover(std::optional<QPointF> contentPoint) {
  std::optional<qsizetype> line;
  if (contentPoint && m_in.editable && m_in.editable()) {
    const QString text = m_field.text();
    const qsizetype offset = m_field.positionAt(*contentPoint).offset;
    if (const std::optional<qsizetype> start = emptyLineStartAt(text, offset)) {
      const std::optional<QRectF> caret = m_field.caretRectFor({*start, TextAffinity::Downstream});
      // The point must also lie within half a line height of the caret's centre: with a height of
      // 20 and a centre at 110, y from 100 to 120 counts. A point well below the text thus marks
      // no line, even if its nearest offset is on an empty one.
      if (caret && std::abs(contentPoint->y() - caret->center().y()) <= m_field.lineHeightAt(*start) / 2) line = start;
    }
  }
  // Pointer moves along the same line end here and schedule nothing.
  if (line == m_hoverLine) return;
  m_hoverLine = line;
  refresh();
}

void LineCommandButtons::rebuildMarks() {
  QList<GutterMark> marks;
  const bool editable = m_in.editable && m_in.editable();
  const QString text = m_field.text();
  if (editable && !text.isEmpty() && !(m_in.introShown && m_in.introShown())) {
    QList<qsizetype> candidates;
    const markdown::EditorSelection s = m_field.selection();
    const bool focused = m_in.focused ? m_in.focused() : m_field.hasFocus();
    // The caret's line counts only for a collapsed selection, and not while the slash menu is
    // open.
    if (focused && s.isValid() && s.isCollapsed() && !(m_in.slashMenuOpen && m_in.slashMenuOpen()))
      if (const std::optional<qsizetype> caretLine = emptyLineStartAt(text, s.extent)) candidates.append(*caretLine);
    // With caret and pointer on the same line there is one mark, and it is the hovered one.
    if (m_hoverLine && !candidates.contains(*m_hoverLine)) candidates.append(*m_hoverLine);
    for (const qsizetype offset : std::as_const(candidates)) {
      const std::optional<QRectF> rect = m_field.caretRectFor({offset, TextAffinity::Downstream});
      if (!rect) continue;
      marks.append({m_hoverLine == offset, offset, rect->top() + rect->height() / 2});
    }
  }
  // Equal marks keep the existing widgets, so typing elsewhere doesn't replace a button under the
  // pointer. The comparison includes centreY, so a line that moved in the content does rebuild.
  if (marks == m_marks) return;
  m_marks = marks;
  rebuildButtons();
}

void LineCommandButtons::rebuildButtons() {
  for (const QPointer<LineCommandButton> &b : std::as_const(m_buttons))
    if (LineCommandButton *button = b.data()) {
      // deleteLater() waits for the event loop; hiding takes the old button away before the new
      // ones show.
      button->hide();
      button->deleteLater();
    }
  m_buttons.clear();
  for (const GutterMark &mark : std::as_const(m_marks)) {
    const qsizetype offset = mark.offset;
    auto *button = new LineCommandButton(
        mark.hovered,
        [this, offset] {
          // Clears the hover so the pressed line isn't still marked by the pointer. refresh() only
          // queues work, so this button isn't replaced before the handler below is called.
          m_hoverLine.reset();
          refresh();
          if (m_in.pressed) m_in.pressed(offset);
        },
        m_field.viewport());
    m_buttons.append(button);
    button->show();
  }
  place();
}

void LineCommandButtons::place() {
  const double padding = m_in.sidePadding ? m_in.sidePadding() : m_field.fieldStyle().sidePadding;
  const InterfaceScale &k = interfaceScale();
  const double size = k.lengthPx(kButtonSize);
  // At zoom 1 a padding of 60 gives max(26, 19), so the button starts 34 before the text. A
  // padding of 40 gives max(6, 9), which centres it; the two meet at 46.
  const double left = std::max(padding - k.length(34), (padding - size) / 2);
  const double scroll = m_field.scrollOffset();
  for (int i = 0; i < m_buttons.size() && i < m_marks.size(); ++i) {
    LineCommandButton *button = m_buttons[i].data();
    if (!button) continue;
    button->setFixedSize(int(size), int(size));
    // A centre at 500 in the content, scrolled by 300, puts a button of 22 at y 189.
    button->move(int(std::lround(left)), int(std::lround(m_marks[i].centreY - scroll - size / 2.0)));
    button->raise();
  }
}

bool LineCommandButtons::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_field.viewport()) {
    if (event->type() == QEvent::MouseMove) {
      auto *move = static_cast<QMouseEvent *>(event);
      // Moves with a mouse button held, as in a drag selection, leave the hover as it is.
      if (move->buttons() == Qt::NoButton) hover(m_field.toContent(move->position()));
    } else if (event->type() == QEvent::Leave) {
      hover(std::nullopt);
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tuvo
