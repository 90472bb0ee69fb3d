/*
 * Implements the small controls that the task rows, cards and the details sheet are put together
 * from: pills, tick boxes, note squares, note links, the details badge and the thumbnail. The
 * interactive ones pass their action to the surface they derive from and take the focus by Tab
 * only when there is an action. Lengths are given before the zoom and scaled either by the
 * setScaled helpers or while painting. Colours are copied from the environment at construction, so
 * a widget keeps them until it is rebuilt or, for the note square, given its note again.
 */
#include "tasks/views/task_controls.h"

#include "kit/icon_glyph.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/views/glyph_icon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace tuvo {

const IconGlyph &taskGlyphRequeue() { return iconRestore(); }
const IconGlyph &taskGlyphSunset() { return iconMoon(); }
const IconGlyph &taskGlyphTextLines() { return iconText(); }

QString taskTooltip(const QString &text) {
  // Rich text with the words escaped, so that markup in a note's words shows as typed.
  return QStringLiteral("<span style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</span>");
}

TaskPillButton::TaskPillButton(const TaskViewEnv &env, const QString &label, std::function<void()> onPressed,
                               QList<QWidget *> children, std::optional<Colour> fill, TaskPillStyle style,
                               QWidget *parent)
    : TaskSurface(parent), m_theme(env.theme), m_fill(fill), m_style(style) {
  setAccessibleRole(QAccessible::Button);
  setAccessibleName(label);
  // Read before the next line moves onPressed away; a moved-from function can no longer tell
  // whether there was an action.
  setTabFocusable(bool(onPressed));
  setOnTap(std::move(onPressed));
  setCursor(Qt::PointingHandCursor);
  auto *row = new QHBoxLayout(this);
  setScaledMargins(*row, style.sideInset, 2, style.sideInset, 2);
  row->setSpacing(0);
  for (QWidget *child : children) {
    child->setParent(this);
    // The button already announces the label as its own name, so a screen reader would otherwise
    // read the words twice.
    if (auto *text = qobject_cast<TaskText *>(child)) text->setHiddenFromAccessibility(true);
    row->addWidget(child, 0, Qt::AlignVCenter);
  }
  // The widget is as tall as the larger of the two heights, so the area that takes clicks can
  // reach beyond the painted pill.
  setScaledMinimumHeight(*this, std::max(style.hitHeight, style.pillHeight));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Layers the colours from the bottom up: the fill, the hover tint over it, then the press ink over
// the result. A pill without a fill starts from transparent, so hovering still shows the tint
// alone.
Colour TaskPillButton::currentFill() const {
  const Colour base = m_fill.value_or(Colour::transparent());
  const Colour fill = isHovered() ? m_theme.hoverFill(base) : base;
  return m_pressInk && isPressed() ? blendOver(*m_pressInk, fill) : fill;
}

void TaskPillButton::setPressInk(std::optional<Colour> ink) {
  m_pressInk = ink;
  update();
}

// Centres the painted pill in the widget. In a widget 32 high with a size hint of 20 and a scaled
// pill height of 24, h is max(24, min(32, 20)) = 24 and the pill starts at y = 4. Content taller
// than the style's pill height makes the pill grow with it, but not past the widget.
QRectF TaskPillButton::pillRect() const {
  const double h =
      std::max<double>(interfaceScale().length(m_style.pillHeight), std::min<double>(height(), sizeHint().height()));
  return {0, (height() - h) / 2, double(width()), h};
}

void TaskPillButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(currentFill().toQColor());
  const double radius = interfaceScale().length(m_style.cornerRadius);
  p.drawRoundedRect(pillRect(), radius, radius);
  if (hasFocus()) paintTaskFocusRing(p, pillRect(), radius, m_theme.focusRing);
}

TaskTick::TaskTick(const TaskViewEnv &env, bool ticked, QWidget *parent)
    : QWidget(parent), m_theme(env.theme), m_ticked(ticked) {
  setScaledFixedSize(*this, kSize, kSize);
  // Lets clicks fall through to the parent, so that the whole check box reacts and not just the
  // area around the tick.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TaskTick::setOpacity(double opacity) {
  m_opacity = opacity;
  update();
}

void TaskTick::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(m_opacity);
  // Drawn on its 16 px grid, scaled to the size it has.
  p.scale(width() / double(kSize), height() / double(kSize));
  const QRectF box(0, 0, kSize, kSize);
  if (m_ticked) {
    p.setPen(Qt::NoPen);
    p.setBrush(m_theme.accentTint.toQColor());
    p.drawEllipse(box);
    paintGlyph(p, iconTick(), QRectF(2, 2, 12, 12), m_theme.onAccent.toQColor());
  } else {
    p.setPen(QPen(m_theme.controlBorder.toQColor(), 1.5));
    p.setBrush(Qt::NoBrush);
    // Inset by half of the 1.5 pen, so the outer edge of the ring touches the 16 px box instead of
    // being cut off by it.
    p.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
  }
}

TaskCheckBox::TaskCheckBox(const TaskViewEnv &env, std::function<void()> onToggle, const QString &label, bool ticked,
                           QWidget *parent)
    : TaskSurface(parent), m_tick(new TaskTick(env, ticked, this)) {
  setScaledFixedSize(*this, 20, 28);
  placeTick();
  // Taken before onToggle is moved, then used for the opacity, the Tab focus and the accessible
  // state, so the three agree.
  const bool enabled = bool(onToggle);
  m_tick->setOpacity(enabled ? 1.0 : 0.4);
  setOnTap(std::move(onToggle));
  setTabFocusable(enabled);
  m_focusRing = env.theme.focusRing;
  setAccessibleRole(QAccessible::CheckBox);
  setAccessibleName(label);
  setCheckState(ticked);
  setAccessibleEnabled(enabled);
}

// Centres the 16 px tick in the 20 x 28 box: (20 - 16) / 2 = 2 and (28 - 16) / 2 = 6. The offsets
// are in scaled pixels, so they have to be set again whenever the box changes size.
void TaskCheckBox::placeTick() {
  const InterfaceScale &k = interfaceScale();
  m_tick->move(k.lengthPx(2), k.lengthPx(6));
}

// A new zoom sets the box's size again.
void TaskCheckBox::resizeEvent(QResizeEvent *event) {
  TaskSurface::resizeEvent(event);
  placeTick();
}

void TaskCheckBox::paintEvent(QPaintEvent *) {
  if (!hasFocus()) return;
  QPainter p(this);
  const InterfaceScale &k = interfaceScale();
  // A 20 px square centred in the height of 28, hence the 4 at the top; a radius of 10 turns it
  // into a circle with 2 px between it and the tick.
  paintTaskFocusRing(p, QRectF(0, k.length(4), k.length(20), k.length(20)), k.length(10), m_focusRing);
}

NoteTagSquare::NoteTagSquare(const TaskViewEnv &env, const std::optional<Note> &note, double size, QWidget *parent)
    : QWidget(parent), m_note(note), m_size(size) {
  // A widget has whole-pixel sizes, so a fractional size is rounded up here while painting uses
  // the exact m_size.
  setScaledFixedSize(*this, int(std::ceil(size)), int(std::ceil(size)));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  resolve(env);
}

// Works out the colours once, so painting needs neither the environment nor the tag lookup. The
// fill is cleared first; otherwise a square that lost its note would keep the old note's colour.
// Without a lookup function the note counts as having no tags.
void NoteTagSquare::resolve(const TaskViewEnv &env) {
  m_outline = env.theme.controlBorder;
  m_border = env.theme.primaryText.withAlpha8(36);
  m_fill.reset();
  if (m_note) {
    const QList<TaskNoteTag> tags = env.noteTags ? env.noteTags((*m_note)->id) : QList<TaskNoteTag>{};
    m_fill = noteTagFill(tags, env.theme);
  }
}

// The old values have to be saved before resolve() overwrites them. The outline is compared only
// when there is no note, since a square with a note never draws it.
void NoteTagSquare::setNote(const TaskViewEnv &env, const std::optional<Note> &note) {
  const std::optional<Colour> oldFill = m_fill;
  const Colour oldOutline = m_outline;
  const bool hadNote = m_note.has_value();
  m_note = note;
  resolve(env);
  // The empty square's painter holds only colour and radius; the radius follows the size.
  if (hadNote == m_note.has_value() && oldFill == m_fill && (m_note || oldOutline == m_outline)) return;
  // Counts the repaints requested here, not paint events, which the window system can also cause
  // or merge.
  ++m_repaints;
  update();
}

void NoteTagSquare::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double k = interfaceScale().zoom;
  const QRectF box(0, 0, m_size * k, m_size * k);
  const double r = radius() * k;
  if (!m_note) {
    p.setPen(QPen(m_outline.toQColor(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    return;
  }
  p.setPen(hasBorder() ? QPen(m_border.toQColor(), 1) : QPen(Qt::NoPen));
  p.setBrush(m_fill.value_or(Colour::transparent()).toQColor());
  // With a border the shape moves in by half the 1 px pen so the line stays inside; without one
  // the fill uses the full box.
  p.drawRoundedRect(hasBorder() ? box.adjusted(0.5, 0.5, -0.5, -0.5) : box, r, r);
}

NoteLinkChip::NoteLinkChip(const TaskViewEnv &env, const Note &note, const QString &label,
                           std::function<void()> onOpen, QWidget *parent)
    : TaskSurface(parent), m_theme(env.theme) {
  setAccessibleRole(QAccessible::Link);
  setAccessibleName(QStringLiteral("Open ") + label);
  setToolTip(taskTooltip(QStringLiteral("Open ") + label));
  setTabFocusable(bool(onOpen));
  setOnTap(std::move(onOpen));
  auto *row = new QHBoxLayout(this);
  setScaledMargins(*row, 0, 0, 2, 0);
  setScaledSpacing(*row, 6);
  row->addWidget(new NoteTagSquare(env, note, 8, this), 0, Qt::AlignVCenter);
  m_label = new TaskText(label, taskTextStyle(env.palette.secondaryText, 12, 16), env.s(), 2, this);
  m_label->setHiddenFromAccessibility(true);
  m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  row->addWidget(m_label, 1, Qt::AlignVCenter);
  setScaledMinimumHeight(*this, 24);
  // Maximum lets the chip shrink below its size hint in a narrow row but never stretch past it, so
  // the hover fill stays around the label.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

void NoteLinkChip::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const double radius = interfaceScale().length(7);
  // Drawn ahead of the hover check, because a chip reached by keyboard must show its ring without
  // the pointer over it.
  if (hasFocus()) paintTaskFocusRing(p, QRectF(rect()), radius, m_theme.focusRing);
  if (!isHovered()) return;
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(m_theme.hoverFill(Colour::transparent()).toQColor());
  p.drawRoundedRect(QRectF(rect()), radius, radius);
}

TaskDetailsBadge::TaskDetailsBadge(const TaskViewEnv &env, const TaskItem &item, QWidget *parent)
    : QWidget(parent), m_info(taskDetailsBadge(item)) {
  if (!m_info) {
    // Without details the badge has no size and no layout, so a parent can add it to a row without
    // checking first.
    setFixedSize(0, 0);
    return;
  }
  auto *row = new QHBoxLayout(this);
  setScaledMargins(*row, 8, 0, 0, 0);
  row->setSpacing(0);
  auto *glyph = new GlyphIcon(m_info->picture ? iconImage() : taskGlyphTextLines(), 14,
                              env.theme.tertiaryText.toQColor(), this);
  glyph->setSemanticLabel(m_info->tooltip);
  row->addWidget(glyph);
  setToolTip(taskTooltip(m_info->tooltip));
  // The width is the left margin of 8 plus the 14 px glyph, which keeps the gap to the text inside
  // the badge.
  setScaledFixedSize(*this, 22, 14);
}

TaskThumbnail::TaskThumbnail(const TaskViewEnv &env, const TaskItem &item, const TaskLineDetails &details, int size,
                             QWidget *parent)
    : QWidget(parent), m_theme(env.theme), m_plan(planTaskThumbnail(item.note, details)), m_size(size) {
  if (!m_plan.shown) {
    setFixedSize(0, 0);
    return;
  }
  setScaledFixedSize(*this, size, size);
  // With no picture or no loader m_image stays null, and paintEvent() draws the placeholder.
  if (!m_plan.pictureHash || !env.images) return;
  // The image may arrive after the thumbnail has been deleted, for instance when the sheet
  // rebuilds it. The QPointer is then null and the result is dropped, where a captured this would
  // dangle. A failed load leaves the placeholder in place.
  QPointer<TaskThumbnail> self(this);
  const int pixels = interfaceScale().lengthPx(size);
  env.images->load(*m_plan.pictureHash, QSize(pixels, pixels), [self](std::optional<QImage> image) {
    TaskThumbnail *thumb = self.data();
    if (!thumb || !image || image->isNull()) return;
    thumb->m_image = *image;
    thumb->update();
  });
}

void TaskThumbnail::paintEvent(QPaintEvent *) {
  if (!m_plan.shown) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Drawn on its own grid, scaled to the size it has at the window's zoom.
  p.scale(width() / double(m_size), height() / double(m_size));
  QPainterPath clip;
  const QRectF box(0, 0, m_size, m_size);
  clip.addRoundedRect(box, 7, 7);
  p.setClipPath(clip);
  if (!m_image.isNull()) {
    // Cover the square, centred.
    const QSizeF scaled = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    // A 200 x 100 picture in a 72 px square is scaled to 144 x 72 and starts at x = (72 - 144) / 2
    // = -36; the clip cuts off the 36 px on either side.
    const QRectF target((m_size - scaled.width()) / 2, (m_size - scaled.height()) / 2, scaled.width(), scaled.height());
    p.drawImage(target, m_image);
    return;
  }
  p.fillRect(box, m_theme.raisedFill.toQColor());
  const double g = 18;
  paintGlyph(p, m_plan.videoFound ? iconPlay() : iconImage(), QRectF((m_size - g) / 2, (m_size - g) / 2, g, g),
             m_theme.tertiaryText.toQColor());
}

}  // namespace tuvo
