/*
 * Draws and wires the controls laid over the camera picture. The owner pushes state in through the
 * set methods, which store it and refresh the look; a click runs the callback stored last, so the
 * pieces decide nothing about the camera themselves. The round buttons and the shutter are enabled
 * only while they hold an action. Sizes are written at 100 % and scaled when used, and the painted
 * pieces work them out again at each paint. The shutter alone animates, between its circle and its
 * square.
 */
#include "attachments/views/camera/camera_pieces.h"

#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_font.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/scaled_style_sheet.h"
#include "kit/views/glyph_icon.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Shared by the recording dots, the progress arc and the shutter in video mode, so they stay the
// same red.
const QColor kCameraRed(0xF0, 0x3A, 0x3A);

// The page's lengths are given at 100 % and drawn at the window's zoom.
double zoomed(double px) { return interfaceScale().length(px); }
// Whole pixels for size hints, while zoomed keeps fractions for painting.
QSize zoomedSize(int width, int height) { return {interfaceScale().lengthPx(width), interfaceScale().lengthPx(height)}; }

// Qt counts arc angles in sixteenths of a degree, with negative spans running clockwise: this
// starts at the top (90 * 16) and covers 270 degrees, ending at the left. The painter keeps this
// pen and an empty brush afterwards, so callers set their own before drawing on.
void paintCameraSpinner(QPainter &p, const QPointF &centre, double radius, const QColor &colour) {
  QPen pen(colour, 2.0);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2), 90 * 16, -270 * 16);
}

// The key becomes the object name by which the button can be found. The radius of 24 is half the
// height of 48, which makes the ends fully round.
QPushButton *cameraTextButton(const QString &text, const QString &key, bool filled, QWidget *parent) {
  auto *b = new QPushButton(text, parent);
  b->setObjectName(key);
  setScaledFixedSize(*b, 200, 48);
  b->setCursor(Qt::PointingHandCursor);
  setScaledStyleSheet(
      *b, filled ? u"QPushButton{background:#f2f2f2;color:#111;border:none;border-radius:24px;font-size:14px;"
                   u"font-weight:600}QPushButton:disabled{color:#888}"_s
                 : u"QPushButton{background:transparent;color:white;border:1px solid rgba(255,255,255,0.6);"
                   u"border-radius:24px;font-size:14px;font-weight:600}"
                   u"QPushButton:disabled{color:rgba(255,255,255,0.4)}"_s);
  return b;
}

}  // namespace

CameraTopButton::CameraTopButton(QWidget *parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setScaledFixedSize(*this, 40, 40);
  // Connected once; the action is looked up at the time of the click, so set can replace it
  // without connecting again. The check matters because calling an empty std::function throws.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (m_action) m_action();
  });
}

QSize CameraTopButton::sizeHint() const { return zoomedSize(40, 40); }

void CameraTopButton::set(const QString &label, const IconGlyph &icon, std::function<void()> action, bool active) {
  setText(label);
  setToolTip(label);
  setAccessibleName(label);
  m_icon = icon;
  m_action = std::move(action);
  m_active = active;
  // Tests the member, because the parameter has already been moved from. An empty action greys the
  // button out; active changes only the colours.
  setEnabled(bool(m_action));
  update();
}

void CameraTopButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(m_active ? QColor(0xF2, 0xF2, 0xF2) : QColor(0, 0, 0, 97));
  // One pixel in from each edge, so the smoothed rim is not cut off by the widget's bounds.
  p.drawEllipse(rect().adjusted(1, 1, -1, -1));
  const QColor icon = m_active ? QColor(0x11, 0x11, 0x11) : QColor(Qt::white);
  // A quarter of the width on each side leaves the glyph half the button: 20 across at 40.
  const double inset = width() / 4.0;
  paintGlyph(p, m_icon, QRectF(rect()).adjusted(inset, inset, -inset, -inset),
             isEnabled() ? icon : QColor(255, 255, 255, 100));
}

CameraSideButton::CameraSideButton(QWidget *parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setScaledFixedSize(*this, 72, 66);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (m_action) m_action();
  });
}

QSize CameraSideButton::sizeHint() const { return zoomedSize(72, 66); }

// The spoken label replaces the visible one for screen readers only, for when the short text under
// the circle says too little. Spinner and red dot take the icon's place rather than joining it.
void CameraSideButton::set(const QString &label, const IconGlyph &icon, std::function<void()> action,
                           std::optional<QString> spokenLabel, bool spinner, bool redDot) {
  setText(label);
  setAccessibleName(spokenLabel.value_or(label));
  m_icon = icon;
  m_action = std::move(action);
  m_spinner = spinner;
  m_redDot = redDot;
  setEnabled(bool(m_action));
  update();
}

void CameraSideButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = zoomed(44);
  // Centred across the width and flush with the top: at 100 % the circle starts at (72 - 44) / 2 =
  // 14.
  const QRectF circle((width() - side) / 2.0, 0, side, side);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 140));
  p.drawEllipse(circle);
  // The spinner wins over the red dot, and both win over the icon, if more than one is asked for.
  if (m_spinner) {
    paintCameraSpinner(p, circle.center(), zoomed(9), Qt::white);
  } else if (m_redDot) {
    p.setBrush(kCameraRed);
    p.drawEllipse(circle.center(), zoomed(7), zoomed(7));
  } else {
    // 12 in from each side of the 44 leaves a glyph 20 across.
    const double inset = zoomed(12);
    paintGlyph(p, m_icon, circle.adjusted(inset, inset, -inset, -inset),
               isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, 100));
  }
  // Needed again here: the pen is off after the circle, or still the spinner's.
  p.setPen(Qt::white);
  QFont f = font();
  // Rounded to whole pixels and kept at 1 or more, since Qt refuses a pixel size of zero or less.
  f.setPixelSize(std::max(1, int(std::lround(interfaceScale().textSize(12)))));
  p.setFont(f);
  // The label takes 48 to 66, the rest of the button's height, 4 below the circle.
  p.drawText(QRectF(0, zoomed(48), width(), zoomed(18)), Qt::AlignCenter, text());
}

// Without a progress value the ring is plain white; a value of 0 already dims it but draws no arc.
// Smoothing is left to the painter passed in.
void paintShutterRing(QPainter &p, const QRectF &rect, std::optional<double> progress) {
  // 4 wide on the 76 across of the shutter, at any size.
  const double line = rect.width() * 4 / 76;
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(progress ? QColor(255, 255, 255, 77) : QColor(Qt::white), line));
  // A pen is centred on its outline, so the ring moves in by half the line to stay inside rect: at
  // 76 across the line is 4 and the outline runs from 2 to 74.
  const QRectF ring = rect.adjusted(line / 2, line / 2, -line / 2, -line / 2);
  p.drawEllipse(ring);
  if (progress && *progress > 0) {
    QPen arc(kCameraRed, line);
    // Flat ends, because round ones would reach past the true share by half the line's width.
    arc.setCapStyle(Qt::FlatCap);
    p.setPen(arc);
    const double share = std::clamp(*progress, 0.0, 1.0);
    // Clockwise from the top, in sixteenths of a degree: a share of 0.25 gives -1440, a quarter
    // turn. Values above 1 were clamped, so the arc closes once at most.
    p.drawArc(ring, 90 * 16, -int(std::lround(share * 360 * 16)));
  }
}

ShutterButton::ShutterButton(QWidget *parent) : QAbstractButton(parent) {
  setObjectName(u"camera-shutter"_s);
  setScaledFixedSize(*this, 76, 76);
  setCursor(Qt::PointingHandCursor);
  m_morph = new QVariantAnimation(this);
  m_morph->setDuration(160);
  // Each step of the animation lands in m_square, which the paint code turns into side and radius.
  connect(m_morph, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
    m_square = v.toDouble();
    update();
  });
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (m_action) m_action();
  });
}

QSize ShutterButton::sizeHint() const { return zoomedSize(76, 76); }

void ShutterButton::set(bool videoMode, bool recording, bool enabledLook, bool photoBusy,
                        std::optional<double> progress, std::function<void()> action) {
  // Compared before m_recording is overwritten below. Calls that only bring new progress leave the
  // animation alone, so it is not restarted by each of them.
  if (recording != m_recording) {
    m_morph->stop();
    // Starts from the shape now on screen rather than from 0 or 1: a stop that comes at 0.4 goes
    // back from 0.4.
    m_morph->setStartValue(m_square);
    m_morph->setEndValue(recording ? 1.0 : 0.0);
    m_morph->start();
  }
  m_videoMode = videoMode;
  m_recording = recording;
  // Only dims the fill. Whether the button can be pressed depends on the action, so it may look
  // disabled and still answer a press.
  m_enabledLook = enabledLook;
  m_photoBusy = photoBusy;
  m_progress = progress;
  m_action = std::move(action);
  // Photo mode is settled first, so the recording flag affects the label only in video mode.
  const QString label = !videoMode ? u"Take photo"_s : recording ? u"Stop recording"_s : u"Start recording"_s;
  setText(label);
  setAccessibleName(label);
  setEnabled(bool(m_action));
  update();
}

void ShutterButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintShutterRing(p, QRectF(rect()), m_progress);
  QColor fill = m_videoMode ? kCameraRed : QColor(Qt::white);
  // Changes the local copy of the colour; the shared red keeps its full strength.
  if (!m_enabledLook) fill.setAlphaF(0.35f);
  // The shape is measured on the 76 across of the shutter.
  const double unit = width() / 76.0;
  // The side goes from 60 to 28 and the radius from 30 to 6 as m_square goes from 0 to 1. At 0 the
  // radius is half the side, a true circle; at 0.5 they are 44 and 18.
  const double side = (60 + (28 - 60) * m_square) * unit;
  const double radius = (30 + (6 - 30) * m_square) * unit;
  const QRectF shape(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
  // The ring leaves its own pen set, which would otherwise outline the shape.
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(shape, radius, radius);
  if (m_photoBusy) paintCameraSpinner(p, shape.center(), 10 * unit, QColor(0x33, 0x33, 0x33));
}

RecordingTimer::RecordingTimer(QWidget *parent) : QWidget(parent) {
  setObjectName(u"camera-timer"_s);
  // With a fixed-width font the pill keeps its width while the figures change, as long as the
  // number of characters stays the same.
  setInterfaceFont(*this, QFontDatabase::systemFont(QFontDatabase::FixedFont), 14);
}

void RecordingTimer::set(std::chrono::microseconds elapsed, bool paused) {
  m_text = recordingTimerText(elapsed, paused);
  m_paused = paused;
  setAccessibleName(m_text);
  // The size hint depends on the text, so the layout has to be told; otherwise a longer text would
  // be squeezed into the old width.
  updateGeometry();
  update();
}

QSize RecordingTimer::sizeHint() const {
  const InterfaceScale &k = interfaceScale();
  // The 40 covers the 28 before the text and the 8 after it, with 4 to spare: a text 80 wide gives
  // a pill of 120 and a text box of 84.
  return {fontMetrics().horizontalAdvance(m_text) + k.lengthPx(40), k.lengthPx(28)};
}

void RecordingTimer::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 140));
  p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
  if (m_paused) {
    // The pause icon spans 8 to 24 and the red dot is centred on 16, so the mark keeps its middle
    // when the state changes.
    paintGlyph(p, iconPause(), QRectF(zoomed(8), (height() - zoomed(16)) / 2, zoomed(16), zoomed(16)), Qt::white);
  } else {
    p.setBrush(kCameraRed);
    p.drawEllipse(QPointF(zoomed(16), height() / 2.0), zoomed(5), zoomed(5));
  }
  p.setPen(Qt::white);
  p.drawText(QRectF(zoomed(28), 0, width() - zoomed(36), height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

// The change callback is copied into both buttons' click handlers and called there without a
// check, so it must hold a function.
CameraModeSwitch::CameraModeSwitch(std::function<void(bool)> change, QWidget *parent) : QWidget(parent) {
  auto *row = new QHBoxLayout(this);
  setScaledMargins(*row, 4, 4, 4, 4);
  setScaledSpacing(*row, 4);
  // Captures by reference because it runs only inside this constructor; the click handler below
  // outlives it and so captures by value.
  auto make = [&](const QString &label, bool video) {
    auto *b = new QPushButton(label, this);
    b->setObjectName(u"camera-mode-"_s + label.toLower());
    b->setCheckable(true);
    setScaledMinimumHeight(*b, 34);
    b->setCursor(Qt::PointingHandCursor);
    // The radius of 17 is half the height of 34. With margins of 4 above and below, the whole
    // switch is 42 high, which gives the outer radius of 21.
    setScaledStyleSheet(*b, u"QPushButton{color:rgba(255,255,255,0.7);background:transparent;border:none;"
                            u"border-radius:17px;padding:0 16px;font-size:14px}"
                            u"QPushButton:checked{color:white;background:rgba(255,255,255,0.24)}"_s);
    // Qt has already toggled a checkable button when clicked arrives, so the handler flips it back
    // and leaves the selection to setVideoMode. setChecked does not emit clicked, so this does not
    // call itself. A click on the current mode is reported too.
    connect(b, &QPushButton::clicked, this, [b, change, video, this] {
      // The session decides whether the change is allowed; the look follows its state.
      b->setChecked(!b->isChecked());
      change(video);
    });
    row->addWidget(b);
    return b;
  };
  m_photo = make(u"Photo"_s, false);
  m_video = make(u"Video"_s, true);
  // A plain QWidget subclass paints its style sheet background only with this attribute. In the
  // selector, the two dashes stand for the namespace's colons.
  setAttribute(Qt::WA_StyledBackground);
  setScaledStyleSheet(*this, u"tuvo--CameraModeSwitch{background:rgba(0,0,0,0.4);border-radius:21px}"_s);
}

// The two buttons are in no exclusive group, so both are set here to keep exactly one selected.
void CameraModeSwitch::setVideoMode(bool video) {
  m_photo->setChecked(!video);
  m_video->setChecked(video);
}

CameraNotice::CameraNotice(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground);
  setScaledStyleSheet(*this, u"tuvo--CameraNotice{background:rgba(0,0,0,0.72);border-radius:12px}"_s);
  auto *row = new QHBoxLayout(this);
  setScaledMargins(*row, 14, 12, 14, 12);
  // The warning icon is only a start value; set replaces it.
  auto *glyph = new GlyphIcon(iconWarning(), 20, Qt::white, this);
  m_glyph = glyph;
  // Held at the top, so the icon stays beside the first line when the text wraps.
  row->addWidget(glyph, 0, Qt::AlignTop);
  auto *column = new QVBoxLayout;
  m_text = new QLabel(this);
  m_text->setWordWrap(true);
  setScaledStyleSheet(*m_text, u"color:white;font-size:14px"_s);
  m_action = new QPushButton(this);
  m_action->setObjectName(u"camera-notice-action"_s);
  m_action->setFlat(true);
  m_action->setCursor(Qt::PointingHandCursor);
  setScaledStyleSheet(
      *m_action, u"QPushButton{color:white;text-decoration:underline;border:none;text-align:left;padding:0;font-size:14px}"_s);
  connect(m_action, &QPushButton::clicked, this, [this] {
    if (m_onAction) m_onAction();
  });
  column->addWidget(m_text);
  column->addWidget(m_action, 0, Qt::AlignLeft);
  row->addLayout(column, 1);
}

void CameraNotice::set(const IconGlyph &icon, const QString &text, std::optional<QString> actionLabel,
                       std::function<void()> action) {
  // The cast holds because the constructor stores a GlyphIcon in m_glyph and nothing else assigns
  // it.
  static_cast<GlyphIcon *>(m_glyph)->setGlyph(icon);
  m_text->setText(text);
  // The label decides whether the button shows, not the action. Hidden, it takes no room in the
  // column.
  m_action->setVisible(actionLabel.has_value());
  m_action->setText(actionLabel.value_or(QString()));
  m_onAction = std::move(action);
}

QString CameraNotice::text() const { return m_text->text(); }

CameraProblemView::CameraProblemView(QWidget *parent) : QWidget(parent) {
  auto *column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignCenter);
  setScaledSpacing(*column, 12);
  column->addWidget(new GlyphIcon(iconCameraOff(), 48, QColor(255, 255, 255, 179), this), 0, Qt::AlignHCenter);
  m_title = new QLabel(this);
  m_title->setObjectName(u"camera-problem-title"_s);
  m_title->setAlignment(Qt::AlignCenter);
  setScaledStyleSheet(*m_title, u"color:white;font-size:18px;font-weight:600"_s);
  m_body = new QLabel(this);
  m_body->setObjectName(u"camera-problem-body"_s);
  m_body->setAlignment(Qt::AlignCenter);
  m_body->setWordWrap(true);
  // Word wrap needs a width to wrap at; a fixed one keeps the lines alike whatever the window's
  // size.
  setScaledFixedWidth(*m_body, 360);
  setScaledStyleSheet(*m_body, u"color:rgba(255,255,255,0.8);font-size:14px"_s);
  // Text and object name stay empty until set knows the problem, so set has to run before the view
  // is shown.
  m_primary = cameraTextButton(QString(), QString(), true, this);
  m_choose = cameraTextButton(u"Choose from Photos"_s, u"camera-choose-photos"_s, false, this);
  connect(m_primary, &QPushButton::clicked, this, [this] {
    if (m_onPrimary) m_onPrimary();
  });
  connect(m_choose, &QPushButton::clicked, this, [this] {
    if (m_onChoose) m_onChoose();
  });
  column->addWidget(m_title, 0, Qt::AlignHCenter);
  column->addWidget(m_body, 0, Qt::AlignHCenter);
  addScaledSpacing(*column, 8);
  column->addWidget(m_primary, 0, Qt::AlignHCenter);
  column->addWidget(m_choose, 0, Qt::AlignHCenter);
}

void CameraProblemView::set(CameraProblem problem, bool picking, std::function<void()> primary,
                            std::function<void()> choose) {
  switch (problem) {
    case CameraProblem::accessOff:
      m_title->setText(u"Camera access is off"_s);
      m_body->setText(u"To take photos and record videos here, allow the camera for Tuvo Notes in Settings."_s);
      break;
    case CameraProblem::busy:
      m_title->setText(u"The camera is busy"_s);
      m_body->setText(u"Another app or a call is using it. Try again when it's free."_s);
      break;
    // There is no title in this case. Clearing it also removes one left by an earlier problem, and
    // the hiding below closes the gap it would leave.
    case CameraProblem::noCamera:
      m_title->clear();
      m_body->setText(u"No camera was found on this device."_s);
      break;
  }
  m_title->setVisible(!m_title->text().isEmpty());
  // Only switched-off access leads to the settings; a busy or absent camera offers another try.
  const bool settings = problem == CameraProblem::accessOff;
  m_primary->setText(settings ? u"Open Settings"_s : u"Try again"_s);
  // The name follows the button's present role, so a lookup for camera-retry finds nothing while
  // the button opens the settings.
  m_primary->setObjectName(settings ? u"camera-settings"_s : u"camera-retry"_s);
  m_onPrimary = std::move(primary);
  m_onChoose = std::move(choose);
  // Only choosing is blocked while a pick is under way; the primary button stays usable.
  m_choose->setEnabled(!picking);
}

QString CameraProblemView::title() const { return m_title->text(); }
QString CameraProblemView::body() const { return m_body->text(); }

CameraScrim::CameraScrim(QWidget *parent) : QWidget(parent) {
  // The scrim lies over other widgets, so presses have to pass through it to reach them.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CameraScrim::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const double topShade = zoomed(140);
  const double footShade = zoomed(200);
  QLinearGradient top(0, 0, 0, topShade);
  top.setColorAt(0, QColor(0, 0, 0, 140));
  top.setColorAt(1, QColor(0, 0, 0, 0));
  p.fillRect(QRectF(0, 0, width(), topShade), top);
  QLinearGradient foot(0, height() - footShade, 0, height());
  // The gradient is placed in widget coordinates, so it must start where the filled strip starts:
  // at a height of 800 and 100 % zoom both begin at 600. In a widget lower than 340 the two shades
  // overlap and darken each other.
  foot.setColorAt(0, QColor(0, 0, 0, 0));
  foot.setColorAt(1, QColor(0, 0, 0, 170));
  p.fillRect(QRectF(0, height() - footShade, width(), footShade), foot);
}

}  // namespace tuvo
