/*
 * Draws and runs the two-part control that flips the sidebar between notes and folders, and the
 * button that asks for a new folder. Clicks, keys and a drag resting on the Folders half all end
 * in choose, which hands the wanted side to a callback and does not change the shown side itself.
 * The drag path waits on a timer: move events start or stop it, and only its expiry switches.
 * Painting and hit testing share segmentRect, so what is seen is what reacts.
 */
#include "ui/sidebar/views/folder_tree_view_switch.h"

#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/toast_inset_area.h"
#include "kit/views/palette_text.h"
#include "ui/sidebar/note_card_layout.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr double kSwitchIcon = 14;
constexpr double kSwitchIconGap = 7;
constexpr double kSwitchLabelSize = 13;
constexpr double kSwitchPadding = 3;

QString switchLabel(bool folders) {
  return folders ? u"Folders"_s : u"Notes"_s;
}

}  // namespace

HoverOpenTarget::HoverOpenTarget(std::function<void()> onHover, Scheduler &scheduler, QObject *owner)
    : QObject(owner), m_onHover(std::move(onHover)), m_scheduler(scheduler) {}

void HoverOpenTarget::dragEntered() {
  // Entering again during the wait does not restart it, so the delay counts from the first entry.
  if (m_timer.isActive()) return;
  m_timer = m_scheduler.schedule(kHoverDelay, this, [this] {
    // Emptied before the callback, which may replace the switch that owns this object; no member
    // is touched after it.
    m_timer = TimerHandle();
    if (m_onHover) m_onHover();
  });
}

void HoverOpenTarget::dragLeft() {
  m_timer.cancel();
}

NotesFoldersSwitch::NotesFoldersSwitch(bool showingFolders, std::function<void(bool)> onShowFolders,
                                       double textScale, Scheduler *scheduler, QWidget *parent)
    : QWidget(parent), m_showingFolders(showingFolders), m_onShowFolders(std::move(onShowFolders)),
      m_textScale(textScale) {
  setObjectName(u"notes-folders-switch"_s);
  setMouseTracking(true);
  setAcceptDrops(!showingFolders);
  setFocusPolicy(Qt::StrongFocus);
  // Names the side that a press leads to, not the one shown: while notes are shown it reads
  // Folders.
  setAccessibleName(showingFolders ? u"Notes"_s : u"Folders"_s);
  setAccessibleDescription(u"Switch between notes and folders"_s);
  // At the foot of the sidebar: a toast that has to spread under the sidebar stays above it.
  addToastInsetAreaWhenShown(this, ToastInsetArea::Kind::bottom);
  // Hover opening exists only while notes are shown; the drag handlers test the pointer for that
  // reason.
  if (!showingFolders) {
    m_hoverOpen = new HoverOpenTarget(
        [this] {
          // Reset first, since this switch may be gone once choose returns.
          m_dragOverFolders = false;
          choose(true);
        },
        scheduler ? *scheduler : QtScheduler::instance(), this);
  }
}

QFont NotesFoldersSwitch::labelFont() const {
  return fontOf(makeTextStyle(currentUiTheme(this).text, std::nullopt, kSwitchLabelSize * m_textScale, 500));
}

QSize NotesFoldersSwitch::sizeHint() const {
  return {220, int(scaledSize(m_textScale, 32)) + contentsMargins().top() + contentsMargins().bottom()};
}

QSize NotesFoldersSwitch::minimumSizeHint() const {
  return {80, int(scaledSize(m_textScale, 32)) + contentsMargins().top() + contentsMargins().bottom()};
}

// Splits the padded inside into two equal halves. At 220 wide without margins the inside runs from
// 3 to 217, so Notes starts at 3 and Folders at 110, each 107 wide.
QRect NotesFoldersSwitch::segmentRect(bool folders) const {
  const QRectF inner = QRectF(contentsRect()).adjusted(kSwitchPadding, kSwitchPadding, -kSwitchPadding, -kSwitchPadding);
  const double half = inner.width() / 2;
  return QRectF(inner.left() + (folders ? half : 0), inner.top(), half, inner.height()).toRect();
}

// The 21 equals kSwitchIcon plus kSwitchIconGap (14 + 7) and has to follow them. A segment 107
// wide keeps its icon for labels up to 86 wide.
bool NotesFoldersSwitch::segmentShowsIcon(bool folders) const {
  const double label = QFontMetricsF(labelFont()).horizontalAdvance(switchLabel(folders));
  return segmentRect(folders).width() >= label + 21;
}

// Empty over the padding and margins, where hovering marks nothing and a click does nothing.
std::optional<bool> NotesFoldersSwitch::segmentAt(QPoint pos) const {
  if (segmentRect(false).contains(pos)) return false;
  if (segmentRect(true).contains(pos)) return true;
  return std::nullopt;
}

void NotesFoldersSwitch::choose(bool folders) {
  if (folders == m_showingFolders || !m_onShowFolders) return;
  // The call may rebuild the sidebar and replace this switch.
  const auto onShow = m_onShowFolders;
  onShow(folders);
}

void NotesFoldersSwitch::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(theme.fillSunken.toQColor());
  p.drawRoundedRect(QRectF(contentsRect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  const QFont font = labelFont();
  p.setFont(font);
  const QFontMetricsF metrics(font);
  for (const bool folders : {false, true}) {
    const QRectF seg = segmentRect(folders);
    const bool selected = folders == m_showingFolders;
    // m_hovered holds a side, not a yes or no: a held false equals the Notes half, and an empty
    // value equals neither.
    const bool hot = m_hovered == folders || (folders && m_dragOverFolders);
    if (selected) {
      p.setPen(QPen(theme.cardBorder.toQColor(), 1));
      p.setBrush(theme.card.toQColor());
      p.drawRoundedRect(seg.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    } else if (hasFocus()) {
      // The focus ring goes on the half not shown, the one that Space or Enter switches to.
      p.setPen(QPen(theme.focusOutline.toQColor(), 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(seg.adjusted(1, 1, -1, -1), 6, 6);
    }
    const QColor ink = (selected || hot ? theme.text : theme.textSecondary).toQColor();
    const QString label = switchLabel(folders);
    const bool icon = segmentShowsIcon(folders);
    const double room = seg.width() - 8;
    const QString shown = metrics.elidedText(label, Qt::ElideRight, icon ? room - kSwitchIcon - kSwitchIconGap : room);
    const double textWidth = metrics.horizontalAdvance(shown);
    // Icon and text are centred as one block. With a segment from 3 to 110 and text 50 wide, the
    // total is 71, so the icon starts at 21 and the text at 42.
    const double total = textWidth + (icon ? kSwitchIcon + kSwitchIconGap : 0);
    double x = seg.center().x() - total / 2;
    if (icon) {
      paintGlyph(p, folders ? iconFolder() : iconNote(),
                 QRectF(x, seg.center().y() - kSwitchIcon / 2, kSwitchIcon, kSwitchIcon), ink);
      x += kSwitchIcon + kSwitchIconGap;
    }
    p.setPen(ink);
    p.drawText(QRectF(x, seg.top(), textWidth + 1, seg.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
  }
}

void NotesFoldersSwitch::mouseMoveEvent(QMouseEvent *event) {
  const std::optional<bool> at = segmentAt(event->position().toPoint());
  if (at != m_hovered) {
    m_hovered = at;
    setCursor(at && *at != m_showingFolders ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
  }
}

void NotesFoldersSwitch::leaveEvent(QEvent *) {
  m_hovered.reset();
  update();
}

// Goes by where the button is released, so pulling off the control before letting go leaves the
// side unchanged.
void NotesFoldersSwitch::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  if (const std::optional<bool> at = segmentAt(event->position().toPoint())) choose(*at);
}

void NotesFoldersSwitch::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: choose(!m_showingFolders); return;
    default: QWidget::keyPressEvent(event);
  }
}

// Handled as a move so that a drag entering right over the Folders half starts the wait at once.
void NotesFoldersSwitch::dragEnterEvent(QDragEnterEvent *event) {
  dragMoveEvent(event);
}

void NotesFoldersSwitch::dragMoveEvent(QDragMoveEvent *event) {
  if (!m_hoverOpen) return;
  const bool over = segmentRect(true).contains(event->position().toPoint());
  // Accepted only to keep the move events coming; the drop itself does nothing.
  event->accept(rect());
  // Moves that stay on or off the Folders half end here; only crossing its edge starts or cancels
  // the wait.
  if (over == m_dragOverFolders) return;
  m_dragOverFolders = over;
  if (over) m_hoverOpen->dragEntered();
  else m_hoverOpen->dragLeft();
  update();
}

void NotesFoldersSwitch::dragLeaveEvent(QDragLeaveEvent *) {
  m_dragOverFolders = false;
  if (m_hoverOpen) m_hoverOpen->dragLeft();
  update();
}

// Dropping before the delay ends cancels the switch, and ignoring the event tells the drag's
// source that nothing was taken.
void NotesFoldersSwitch::dropEvent(QDropEvent *event) {
  m_dragOverFolders = false;
  if (m_hoverOpen) m_hoverOpen->dragLeft();
  event->ignore();
  update();
}

NewFolderButton::NewFolderButton(std::function<void()> onPressed, double textScale, QWidget *parent)
    : QAbstractButton(parent), m_textScale(textScale) {
  setObjectName(u"folders-new"_s);
  setText(u"New folder"_s);
  setAccessibleName(u"New folder"_s);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
    if (onPressed) onPressed();
  });
}

QSize NewFolderButton::sizeHint() const {
  return {200, int(scaledSize(m_textScale, 32))};
}

void NewFolderButton::enterEvent(QEnterEvent *event) {
  m_hovered = true;
  update();
  QAbstractButton::enterEvent(event);
}

void NewFolderButton::leaveEvent(QEvent *event) {
  m_hovered = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void NewFolderButton::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen((hasFocus() ? theme.focusOutline : theme.cardBorder).toQColor(), hasFocus() ? 1.5 : 1));
  p.setBrush((m_hovered || isDown() ? theme.hoverFill(theme.card) : theme.card).toQColor());
  p.drawRoundedRect(box, 8, 8);
  const QFont font = fontOf(makeTextStyle(theme.text, std::nullopt, 13 * m_textScale, 500));
  p.setFont(font);
  const QFontMetricsF metrics(font);
  const double textWidth = metrics.horizontalAdvance(text());
  // Centres icon, gap and text (16 + 8 + text). At 200 wide with text 70 wide the block is 94, so
  // the icon starts at 53 and the text, 24 further, at 77.
  double x = box.center().x() - (textWidth + 16 + 8) / 2;
  paintGlyph(p, iconFolderAdd(), QRectF(x, box.center().y() - 8, 16, 16), theme.text.toQColor());
  p.setPen(theme.text.toQColor());
  p.drawText(QRectF(x + 24, box.top(), textWidth + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace tuvo
