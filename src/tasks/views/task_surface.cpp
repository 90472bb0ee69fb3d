/*
 * Handles pointer, keyboard and accessibility input for a custom-painted widget and funnels it
 * into one stored callback, then builds a plain text widget on top. A left click released inside,
 * an activate key and an assistive press all end in tap(), which does nothing while no callback is
 * set. Hover and focus changes update state first, then call a virtual hook, then ask for a
 * repaint. The text widget measures and paints through the same layoutText call, so its reported
 * height and its painted lines agree as long as both use the same width.
 */
#include "tasks/views/task_surface.h"

#include "tasks/views/task_view_env.h"
#include "kit/views/palette_text.h"
#include "kit/theme/ui_theme.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace tuvo {
namespace {

// The static casts below rely on taskSurfaceAccessible creating this class for TaskSurface objects
// alone. The role is read once at construction, so set it before accessibility first asks for the
// interface.
class AccessibleTaskSurface final : public QAccessibleWidget {
public:
  explicit AccessibleTaskSurface(TaskSurface *surface) : QAccessibleWidget(surface, surface->accessibleRole()) {}

  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    const auto *w = static_cast<const TaskSurface *>(widget());
    if (w->hiddenFromAccessibility()) s.invisible = true;
    if (!w->accessibleEnabled()) s.disabled = true;
    if (const std::optional<bool> checked = w->checkState()) {
      s.checkable = true;
      s.checked = *checked;
    }
    return s;
  }
  [[nodiscard]] QStringList actionNames() const override {
    const auto *w = static_cast<const TaskSurface *>(widget());
    QStringList names;
    if (w->hasTap() && w->accessibleEnabled()) {
      names.append(w->checkState() ? toggleAction() : pressAction());
    }
    names.append(w->customActionNames());
    return names;
  }
  // Custom labels are tried first, so one that equals the press or toggle name takes precedence
  // over the tap. The accessibleEnabled test guards the tap only.
  void doAction(const QString &name) override {
    auto *w = static_cast<TaskSurface *>(widget());
    if (w->runCustomAction(name)) return;
    if ((name == pressAction() || name == toggleAction()) && w->accessibleEnabled()) w->tap();
  }
};

QAccessibleInterface *taskSurfaceAccessible(const QString &className, QObject *object) {
  Q_UNUSED(className);
  if (auto *surface = qobject_cast<TaskSurface *>(object)) return new AccessibleTaskSurface(surface);
  return nullptr;
}

}  // namespace

TaskSurface::TaskSurface(QWidget *parent) : QWidget(parent) {
  // The static initialiser runs on the first construction only, so the factory is in place before
  // any surface can be queried.
  static const bool installed = [] {
    QAccessible::installFactory(taskSurfaceAccessible);
    return true;
  }();
  (void)installed;
  setAttribute(Qt::WA_Hover);
}

void TaskSurface::setOnTap(std::function<void()> onTap) {
  m_onTap = std::move(onTap);
  setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TaskSurface::tap() {
  if (m_onTap) m_onTap();
}

QStringList TaskSurface::customActionNames() const {
  QStringList names;
  for (const auto &action : m_actions) names.append(action.first);
  return names;
}

// The first matching label wins. A match returns true even when its function is empty, which keeps
// doAction from going on to the tap.
bool TaskSurface::runCustomAction(const QString &name) {
  for (const auto &action : m_actions) {
    if (action.first != name) continue;
    if (action.second) action.second();
    return true;
  }
  return false;
}

// This and setTabFocusable write the same focus policy, so the later call wins. StrongFocus also
// takes focus on a click, while TabFocus does not.
void TaskSurface::setActivatesWithKeys(bool on) { setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus); }

void TaskSurface::setTabFocusable(bool on) { setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus); }

void paintTaskFocusRing(QPainter &painter, const QRectF &box, double radius, const Colour &colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour.toQColor(), 1));
  painter.setBrush(Qt::NoBrush);
  // A 1 px pen is centred on its path, so the half-pixel inset keeps the ring inside the box: a
  // box from 0 to 40 is drawn along 0.5 to 39.5.
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  painter.restore();
}

void TaskSurface::enterEvent(QEnterEvent *event) {
  QWidget::enterEvent(event);
  if (m_hovered) return;
  // The flag changes before the hook so that an override reading isHovered() sees the new value.
  m_hovered = true;
  hoverChanged();
  update();
}

void TaskSurface::leaveEvent(QEvent *event) {
  QWidget::leaveEvent(event);
  if (!m_hovered) return;
  m_hovered = false;
  hoverChanged();
  update();
}

void TaskSurface::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && m_onTap) {
    m_pressed = true;
    update();
    // Accepting the press keeps it from the parent. Without a callback the base class handles it,
    // and the parent can get the click.
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void TaskSurface::mouseReleaseEvent(QMouseEvent *event) {
  // Tests m_pressed rather than the callback, so a callback removed during the press still leaves
  // the flag cleared.
  if (event->button() == Qt::LeftButton && m_pressed) {
    m_pressed = false;
    update();
    event->accept();
    // A release outside the surface cancels the tap. The tap comes last because the callback may
    // change the surface, and nothing here reads its state afterwards.
    if (rect().contains(event->position().toPoint())) tap();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void TaskSurface::keyPressEvent(QKeyEvent *event) {
  const int key = event->key();
  // Keys ignored by a focused child travel up to its parent, so the policy test stops a surface
  // that takes no focus from firing on them.
  if (focusPolicy() != Qt::NoFocus && m_onTap &&
      (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
    event->accept();
    tap();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TaskSurface::focusInEvent(QFocusEvent *event) {
  QWidget::focusInEvent(event);
  focusChanged();
  update();
}

void TaskSurface::focusOutEvent(QFocusEvent *event) {
  QWidget::focusOutEvent(event);
  focusChanged();
  update();
}

QFont taskFont(const TextStyle &style, double scale) {
  TextStyle scaled = style;
  scaled.fontSize = style.fontSize.value_or(13) * scale;
  // Letter spacing is a length and scales with the size; the style's height is a factor of the
  // size and stays as it is.
  if (style.letterSpacing) scaled.letterSpacing = *style.letterSpacing * scale;
  return fontOf(scaled);
}

double taskLineHeight(const TextStyle &style, double scale) {
  const double size = style.fontSize.value_or(13) * scale;
  // Rounded up to whole pixels, so the int casts in TaskText lose nothing: size 13 at factor 1.3
  // is 16.9 and gives 17.
  return std::ceil(size * style.height.value_or(1.3));
}

TaskText::TaskText(QString text, const TextStyle &style, double scale, int maxLines, QWidget *parent)
    : TaskSurface(parent),
      m_text(std::move(text)),
      m_style(style),
      m_font(taskFont(style, scale)),
      m_lineHeight(taskLineHeight(style, scale)),
      m_maxLines(std::max(1, maxLines)) {
  setAccessibleRole(QAccessible::StaticText);
  setAccessibleName(m_text);
  // A single line keeps its hinted height, while several lines may be given more or less by the
  // layout.
  setSizePolicy(QSizePolicy::Preferred, m_maxLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
}

void TaskText::setText(const QString &text) {
  if (text == m_text) return;
  m_text = text;
  setAccessibleName(m_text);
  updateGeometry();
  update();
}

void TaskText::setColour(const Colour &colour) {
  m_style.colour = colour;
  update();
}

Colour TaskText::colour() const { return m_style.colour.value_or(Colour::black()); }

void TaskText::setAlignment(Qt::Alignment alignment) {
  m_alignment = alignment;
  update();
}

void TaskText::setShrinks(bool shrinks) {
  m_shrinks = shrinks;
  updateGeometry();
}

// True when layout left something out at the current width, so the answer changes with resizing.
bool TaskText::isCut() const { return shownText() != m_text; }

QString TaskText::shownText() const {
  return layoutText(m_text, m_font, width(), m_maxLines, m_lineHeight).shown;
}

QSize TaskText::sizeHint() const {
  const double w = std::ceil(textWidth(m_text, m_font)) + 1;
  // Width of the uncut text plus one spare pixel: a measured 40.2 gives 42.
  return {int(w), int(m_lineHeight)};
}

QSize TaskText::minimumSizeHint() const {
  // The constructor sets a Preferred horizontal policy, so the full width becomes the minimum only
  // after a caller sets it to Fixed on a one-line text that does not shrink.
  if (m_shrinks || m_maxLines > 1 || sizePolicy().horizontalPolicy() != QSizePolicy::Fixed) {
    return {0, int(m_lineHeight)};
  }
  return sizeHint();
}

int TaskText::heightForWidth(int width) const {
  const TextBlock block = layoutText(m_text, m_font, width, m_maxLines, m_lineHeight);
  // Empty text still takes up one line.
  return std::max(int(m_lineHeight), int(std::ceil(block.size().height())));
}

void TaskText::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  const TextBlock block = layoutText(m_text, m_font, width(), m_maxLines, m_lineHeight);
  const QSizeF size = block.size();
  double x = 0;
  if (m_alignment & Qt::AlignRight) x = width() - size.width();
  // Tested after AlignRight, so centring wins if both flags are set. Vertical flags are not read:
  // the block is centred in height.
  if (m_alignment & Qt::AlignHCenter) x = (width() - size.width()) / 2;
  const double y = (height() - size.height()) / 2;
  // Clamping at 0 makes text larger than the widget start at its top left corner, so the overflow
  // falls at the end.
  block.paint(p, QPointF(std::max(0.0, x), std::max(0.0, y)), colour().toQColor());
}

TaskViewEnv TaskViewEnv::fromTheme(const UiTheme &theme, TaskViewStyle style) {
  TaskViewEnv env;
  env.theme = taskThemeRoles(theme);
  // The palette derives from the roles stored just above, so the theme must be filled first.
  env.palette = taskPalette(env.theme);
  env.style = style;
  return env;
}

}  // namespace tuvo
