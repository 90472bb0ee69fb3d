/*
 * Draws round faces, singly or as an overlapping row, with an initial, an envelope or a "+N"
 * circle where there is no picture to show. The widgets share paintAvatarImage: each builds an
 * AvatarLook and paints it into a box measured before the zoom, with the painter scaled by the
 * zoom. Sizes and hit tests therefore have to convert between the two measures. MemberAvatars
 * turns its model into faces for a child AvatarStack and adds the tap handling around it.
 */
#include "ui/sidebar/views/avatar_views.h"

#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/theme/font_library.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/toolkit_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

QFont avatarFont(double size, int weight) {
  // Fixed pixels: the initial does not follow the system text size.
  QFont f = FontLibrary::fontFor(makeTextStyle(Colour::black(), std::nullopt, size, weight, {}));
  // Qt takes only pixel sizes above 0, so a tiny avatar still gets a font of 1.
  f.setPixelSize(std::max(1, int(std::lround(size))));
  return f;
}

// Faces are drawn at their size before the window's zoom, under the zoom.
double zoom() { return interfaceScale().zoom; }

// Rounds up so that a part pixel is not cut off: 22 at a zoom of 1.25 is 27.5, which takes 28.
int side(double size) { return int(std::ceil(size)); }

}  // namespace

// For a 22 avatar 9.46 gives 9, for 28 it is 12.04 and gives 12.
double avatarInitialSize(double size) { return std::round(size * 0.43); }

// Paints from the back forwards: the sunken disc, the ring, then the picture or initial clipped to
// the inner circle. The save and restore around it keep the clip, brush and font from reaching
// what the caller paints next.
void paintAvatarImage(QPainter &painter, const QRectF &box, const AvatarLook &look, const UiTheme &theme) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setPen(Qt::NoPen);
  painter.setBrush(theme.fillSunken.toQColor());
  painter.drawEllipse(box);
  QRectF content = box;
  // The ring is a full disc whose middle is covered afterwards: with a box of 22 and a ring of 2
  // the content is 18 wide and 2 of the disc show all round. A colour without a width draws no
  // ring.
  if (look.ringColour && look.ringWidth > 0) {
    painter.setBrush(*look.ringColour);
    painter.drawEllipse(box);
    content = box.adjusted(look.ringWidth, look.ringWidth, -look.ringWidth, -look.ringWidth);
  }
  QPainterPath circle;
  circle.addEllipse(content);
  // Intersecting keeps a clip the caller has set, such as the one AvatarStack puts around its row.
  painter.setClipPath(circle, Qt::IntersectClip);
  const std::optional<QImage> image = AvatarPictureCache::shared().picture(look.picture);
  if (image && !image->isNull()) {
    // Cover: scale to fill the circle, centred.
    const QSizeF scaled = QSizeF(image->size()).scaled(content.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(content.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
    painter.drawImage(target, *image);
  } else {
    painter.fillPath(circle, theme.badgeFill.toQColor());
    // Sized from the whole box, not the content, so a ring does not shrink the letter.
    painter.setFont(avatarFont(look.fontSize.value_or(avatarInitialSize(box.width())), 600));
    painter.setPen(theme.textSecondary.toQColor());
    painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, initialOf(look.name));
  }
  painter.restore();
}

void paintOverflowCountCircle(QPainter &painter, const QRectF &box, const QString &text, const QColor &border,
                              const QColor &fill, const QColor &textColour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(border, 1.5));
  painter.setBrush(fill);
  // The pen is centred on its outline; drawing in by half its 1.5 width keeps the whole stroke
  // inside the box.
  painter.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
  painter.setFont(avatarFont(overflowCountFontSize(box.width(), text), 400));
  painter.setPen(textColour);
  painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
  painter.restore();
}

AvatarImage::AvatarImage(AvatarLook look, double size, QWidget *parent)
    : QWidget(parent), m_look(std::move(look)), m_size(size) {
  setScaledFixedSize(*this, side(m_size), side(m_size));
}

QSize AvatarImage::sizeHint() const { return {side(m_size * zoom()), side(m_size * zoom())}; }

void AvatarImage::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.scale(zoom(), zoom());
  paintAvatarImage(painter, QRectF(0, 0, m_size, m_size), m_look, currentUiTheme(this));
}

AvatarLook memberAvatarLook(const MemberFace &face, const QColor &defaultRing) {
  AvatarLook look;
  look.name = face.name;
  look.picture = face.picture;
  look.ringColour = face.colour ? *face.colour : defaultRing;
  look.ringWidth = face.colour ? 2.0 : 1.5;
  return look;
}

AvatarStack::AvatarStack(QList<MemberFace> faces, Options options, QWidget *parent)
    : QWidget(parent), m_faces(std::move(faces)), m_options(std::move(options)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setMouseTracking(true);
  // The size hints depend on the zoom, so a change needs a new layout as well as a repaint.
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] {
    updateGeometry();
    update();
  });
}

void AvatarStack::setFaces(QList<MemberFace> faces) {
  m_faces = std::move(faces);
  updateGeometry();
  update();
}

// Both painting and hit testing use this layout, which keeps them in step. A widget 66 wide at a
// zoom of 1.5 has 66 / 1.5 = 44 for its faces; without fit no width is passed.
AvatarStackLayout AvatarStack::layoutFor(int width) const {
  // The faces are laid out before the zoom: the width is measured back to it.
  return avatarStackLayout(int(m_faces.size()), m_options.size, m_options.maxItems, m_options.fit,
                           m_options.fit ? std::optional<double>(width / zoom()) : std::nullopt, m_options.freeWidth);
}

// Asks for the layout without fitting, so the hint does not depend on the width the widget has
// now. With no width to show, the height is 0 too.
QSize AvatarStack::sizeHint() const {
  const AvatarStackLayout l =
      avatarStackLayout(int(m_faces.size()), m_options.size, m_options.maxItems, false, std::nullopt);
  return {side((l.width + m_options.freeWidth) * zoom()), l.width > 0 ? side(m_options.size * zoom()) : 0};
}

// A minimum width of 0 lets a tight layout squeeze the stack, and layoutFor then fits the faces to
// what is left.
QSize AvatarStack::minimumSizeHint() const { return {0, side(m_options.size * zoom())}; }

// With a step of 16 and a size of 22, a point at 18 lies in both the first box (0 to 22) and the
// second (16 to 38), and the first is returned. The count circle takes the slot after the last
// face. A point outside all boxes gives an empty key.
QString AvatarStack::keyAt(QPoint point) const {
  const QPointF pos = QPointF(point) / zoom();
  const AvatarStackLayout l = layoutFor(width());
  // Earlier faces lie above later ones: the first hit from the left wins.
  for (int i = 0; i < l.avatars + (l.overflow ? 1 : 0); ++i) {
    const QRectF box(i * l.step, 0, m_options.size, m_options.size);
    if (!box.contains(pos)) continue;
    return i < l.avatars ? m_options.keyPrefix + u"-"_s + m_faces[i].id : m_options.keyPrefix + u"-more"_s;
  }
  return {};
}

bool AvatarStack::event(QEvent *event) {
  if (event->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(event);
    // The face is found through keyAt, so the tooltip belongs to the face that lies on top at that
    // point. The count circle matches no face id key in the loop and so normally ends in hideText.
    const QString key = keyAt(help->pos());
    for (const MemberFace &face : std::as_const(m_faces)) {
      if (key == m_options.keyPrefix + u"-"_s + face.id) {
        QToolTip::showText(help->globalPos(), face.tooltip.toHtmlEscaped(), this);
        return true;
      }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  return QWidget::event(event);
}

void AvatarStack::paintEvent(QPaintEvent *) {
  const AvatarStackLayout l = layoutFor(width());
  if (l.width <= 0) return;
  const UiTheme &theme = currentUiTheme(this);
  QPainter painter(this);
  painter.scale(zoom(), zoom());
  // Measured before the zoom like the boxes, since the painter is already scaled.
  painter.setClipRect(QRectF(0, 0, l.width, m_options.size));
  const double s = m_options.size;
  // Later items first, so earlier faces lie above them and every face above the chip.
  if (l.overflow > 0) {
    paintOverflowCountCircle(painter, QRectF(l.avatars * l.step, 0, s, s), u"+"_s + QString::number(l.overflow),
                             theme.surface.toQColor(), theme.fillSunken.toQColor(), theme.textSecondary.toQColor());
  }
  const QColor ring = theme.surface.toQColor();
  for (int i = l.avatars - 1; i >= 0; --i) {
    // The opacity is set for one face at a time; without the restore a dimmed face would dim those
    // painted after it.
    painter.save();
    painter.setOpacity(memberAvatarOpacity(m_faces[i]));
    paintAvatarImage(painter, QRectF(i * l.step, 0, s, s), memberAvatarLook(m_faces[i], ring), theme);
    painter.restore();
  }
}

MemberAvatars::MemberAvatars(const QList<sharing::SpaceMember> &members, const QString &myUserId,
                             const QList<CoEditor> &present, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_onTap(std::move(onTap)) {
  const QWidget *themed = parent ? parent : this;
  m_model = memberAvatarsOf(members, myUserId, present, currentUiTheme(themed).isDark());
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Returns before the stack is made, so stack() is null when there is nobody to show and callers
  // must allow for that.
  if (m_model.people.isEmpty()) {
    setFixedSize(0, 0);
    hide();
    return;
  }
  QList<MemberFace> faces;
  // Filled by position in MemberFace: the person's ring becomes the face's own colour, and invited
  // is false, so no face here is dimmed.
  for (const MemberAvatarPerson &p : std::as_const(m_model.people))
    faces.append({p.id, p.name, p.picture, p.tooltip, p.ring, false});
  AvatarStack::Options options;
  options.size = 22;
  options.maxItems = 3;
  options.fit = true;
  options.keyPrefix = u"member-avatar"_s;
  // The 8 equals the 4 of margin on the left and right set below for a tap target; change them
  // together.
  options.freeWidth = m_onTap ? 8 : 0;
  m_stack = new AvatarStack(std::move(faces), options, this);
  auto *row = new QHBoxLayout(this);
  const int inset = m_onTap ? 4 : 0;
  setScaledMargins(*row, inset, 0, inset, 0);
  row->addWidget(m_stack);
  setAccessibleName(m_model.accessibleLabel);
  if (m_onTap) {
    setObjectName(u"toolbar-members"_s);
    setAccessibleDescription(u"button"_s);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Repaints on enter and leave, which paintEvent needs for its hover ink.
    setAttribute(Qt::WA_Hover);
  }
}

void MemberAvatars::mouseReleaseEvent(QMouseEvent *event) {
  // A left release counts only inside the widget, so sliding off before letting go cancels the
  // tap.
  if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    m_onTap();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void MemberAvatars::keyPressEvent(QKeyEvent *event) {
  // Both Enter keys and Space do what a tap does. Without a tap action, keys go on to the base
  // class.
  if (m_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
    m_onTap();
    return;
  }
  QWidget::keyPressEvent(event);
}

void MemberAvatars::paintEvent(QPaintEvent *) {
  // Drawn for focus as well as hover, so keyboard users see the target. The stack is a child
  // widget and paints above this ink.
  if (!m_onTap || !(underMouse() || hasFocus())) return;
  // The ink of the tap target.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(currentUiTheme(this).hoverTint().toQColor());
  const double radius = interfaceScale().length(6);
  painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

PersonAvatar::PersonAvatar(Inputs in, QWidget *parent) : QWidget(parent), m_in(std::move(in)) {
  // Done before the sizes below are worked out: a size of 0 or less falls back to 28.
  if (m_in.size <= 0) m_in.size = 28;
  // Room for the dot: a 28 avatar with it takes 30. sizeHint adds the same 2, and paintEvent
  // places the dot by it.
  const double extra = m_in.hereNow ? 2 : 0;
  setScaledFixedSize(*this, side(m_in.size + extra), side(m_in.size + extra));
  const AvatarLook l = look();
  // An envelope shows no name, so the email is announced first and the name only when there is
  // none.
  setAccessibleName(showsEnvelope() ? m_in.email.value_or(l.name) : l.name);
}

// A person without a userId gets the envelope even when invitationFace is false. With no person
// and no flag the face is drawn, from the name or email.
bool PersonAvatar::showsEnvelope() const { return m_in.invitationFace || (m_in.person && !m_in.person->userId); }

// The name comes from the person, then the name input, then the email. Blank names are passed
// over: a person named with spaces only falls through to the next. The trimming is for the test
// alone, and the name is used as given.
AvatarLook PersonAvatar::look() const {
  AvatarLook l;
  if (m_in.person && !m_in.person->name.trimmed().isEmpty()) {
    l.name = m_in.person->name;
  } else if (m_in.name && !m_in.name->trimmed().isEmpty()) {
    l.name = *m_in.name;
  } else {
    l.name = m_in.email.value_or(QString());
  }
  if (m_in.person) l.picture = m_in.person->picture;
  // The size rule would give round(44 × 0.43) = 19, so this size sets its own 16.
  if (m_in.size == 44) l.fontSize = 16;
  return l;
}

QSize PersonAvatar::sizeHint() const {
  // The here-now dot stands 2 px beyond the corner and is not cut off.
  const double extra = m_in.hereNow ? 2 : 0;
  return {side((m_in.size + extra) * zoom()), side((m_in.size + extra) * zoom())};
}

void PersonAvatar::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(zoom(), zoom());
  const QRectF box(0, 0, m_in.size, m_in.size);
  if (showsEnvelope()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.fillSunken.toQColor());
    painter.drawEllipse(box);
    // The envelope keeps its 14 size at any avatar size: in a 28 box it runs from 7 to 21.
    paintGlyph(painter, iconMail(), QRectF(box.center() - QPointF(7, 7), QSizeF(14, 14)), theme.textSecondary.toQColor());
  } else {
    paintAvatarImage(painter, box, look(), theme);
  }
  if (m_in.hereNow) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.accent.toQColor());
    // The dot is 10 wide and ends at the widget's far corner: for a size of 28 it starts at 28 + 2
    // - 10 = 20 and ends at 30, which is 2 beyond the face.
    painter.drawEllipse(QRectF(m_in.size + 2 - 10, m_in.size + 2 - 10, 10, 10));
  }
}

}  // namespace tuvo
