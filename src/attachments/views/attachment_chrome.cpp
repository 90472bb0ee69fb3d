/*
 * Supplies the widgets around an attachment: a painted status line, a drop area with its hint, and
 * a wrapper that opens a media menu. The drop area reduces drag events to one hovering flag that
 * shows the hint over its child, and passes on local files when they are dropped. The menu wrapper
 * watches its child through an event filter: a right press asks for the menu at once, a held left
 * press through a timer. Both meet in requestMenu, which dims the child until the menu reports
 * that it has closed.
 */
#include "attachments/views/attachment_chrome.h"

#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/palette_text.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace tuvo {

namespace {

constexpr double kLiftedOpacity = 0.3;
constexpr int kHintInset = 10;
constexpr double kHintRadius = 12;
constexpr double kHintOutline = 1.5;
constexpr double kHintTint = 0.06;

// Tabular figures give the digits equal widths, so the text does not shift as the percentage
// counts up. Measuring, eliding and painting share this font and must go on doing so.
QFont statusFont() {
  return fontOf(makeTextStyle(currentUiTheme().textSecondary, std::nullopt, 12, 400,
                              TextStyleOptions().tabularFigures()));
}

// Links that are not local files are dropped, and missing data gives an empty list.
QList<QUrl> localFiles(const QMimeData *mime) {
  QList<QUrl> out;
  if (!mime || !mime->hasUrls()) return out;
  for (const QUrl &url : mime->urls())
    if (url.isLocalFile()) out.append(url);
  return out;
}

}  // namespace

// Numbers start at 1 and grow with each call. The counter is a plain static, so calls must stay on
// one thread.
int nextPointerNumber() {
  static int next = 0;
  return ++next;
}

TransferStatusRow::TransferStatusRow(TransferStatus status, QWidget *parent)
    : QWidget(parent), m_status(std::move(status)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The text is painted and not held by a label, so assistive tools learn it through the
  // accessible name, which the setters renew as well.
  setAccessibleName(m_status.text());
}

void TransferStatusRow::setStatus(const TransferStatus &status) {
  m_status = status;
  setAccessibleName(m_status.text());
  update();
}

void TransferStatusRow::setProgress(std::optional<double> progress) {
  m_status.progress = progress;
  setAccessibleName(m_status.text());
  update();
}

QString TransferStatusRow::shownText() const {
  return QFontMetricsF(statusFont()).elidedText(m_status.text(), Qt::ElideRight, width());
}

// Measures the full text, not the elided one, and rounds up so that a fraction of a pixel does not
// cut it at the hinted width.
QSize TransferStatusRow::sizeHint() const {
  const QFontMetricsF fm(statusFont());
  return {int(std::ceil(fm.horizontalAdvance(m_status.text()))), int(std::ceil(fm.height()))};
}

void TransferStatusRow::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setFont(statusFont());
  p.setPen(currentUiTheme(this).textSecondary.toQColor());
  p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

FileDropHintCard::FileDropHintCard(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("file-drop-hint"));
  // The card covers the whole target while shown, so mouse events have to pass through it to the
  // child.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FileDropHintCard::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(kHintInset, kHintInset, -kHintInset, -kHintInset);
  // The toolkit's accent is the theme's.
  p.setPen(QPen(ui.focusOutline.toQColor(), kHintOutline));
  p.setBrush(ui.accent.withAlpha(kHintTint).toQColor());
  p.drawRoundedRect(area, kHintRadius, kHintRadius);

  const QString text = QStringLiteral("Drop files to add to this note");
  const QFont font = fontOf(makeTextStyle(ui.text, std::nullopt, 13, 400));
  const double textW = textWidth(text, font);
  // Left padding 12, icon 18, gap 8, the text and right padding 12. The text below starts at 38,
  // the sum of the first three, so these numbers change together.
  const QSizeF chip(12 + 18 + 8 + textW + 12, 34);
  const QRectF chipRect(area.center() - QPointF(chip.width() / 2, chip.height() / 2), chip);
  p.setPen(QPen(ui.border.toQColor(), 1));
  p.setBrush(ui.panel.toQColor());
  // Half a pixel inwards puts the 1-pixel outline on whole pixels and inside the chip.
  p.drawRoundedRect(chipRect.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
  paintGlyph(p, iconPaperclip(), QRectF(chipRect.left() + 12, chipRect.center().y() - 9, 18, 18),
             ui.accent.toQColor());
  p.setFont(font);
  p.setPen(ui.text.toQColor());
  p.drawText(QRectF(chipRect.left() + 38, chipRect.top(), textW + 2, chip.height()), Qt::AlignVCenter, text);
}

FileDropTarget::FileDropTarget(QWidget *child, OnFiles onFiles, bool enabled, QWidget *parent)
    : QWidget(parent), m_child(child), m_onFiles(std::move(onFiles)), m_enabled(enabled) {
  // The target becomes the child's parent and so deletes it along with itself.
  m_child->setParent(this);
  m_hint = new FileDropHintCard(this);
  m_hint->hide();
  setAcceptDrops(m_enabled);
}

void FileDropTarget::setEnabledTarget(bool enabled) {
  m_enabled = enabled;
  setAcceptDrops(enabled);
  // Disabling in the middle of a drag has to take the hint down here.
  if (!enabled) setHovering(false);
}

void FileDropTarget::setHovering(bool hovering) {
  if (hovering == m_hovering) return;
  m_hovering = hovering;
  // Sized before it is shown, and raised afterwards so that it lies above the child.
  m_hint->setGeometry(rect());
  m_hint->setVisible(hovering);
  if (hovering) m_hint->raise();
}

void FileDropTarget::dragEnterEvent(QDragEnterEvent *event) {
  // Looks just for URLs; whether they are local files is sorted out on the drop.
  if (!m_enabled || !event->mimeData()->hasUrls()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  setHovering(true);
}

void FileDropTarget::dragMoveEvent(QDragMoveEvent *event) {
  if (m_enabled && event->mimeData()->hasUrls())
    event->acceptProposedAction();
  else
    event->ignore();
}

void FileDropTarget::dragLeaveEvent(QDragLeaveEvent *) {
  setHovering(false);
}

void FileDropTarget::dropEvent(QDropEvent *event) {
  // Qt sends no leave event after a drop, so the hint is hidden here.
  setHovering(false);
  if (!m_enabled) return;
  const QList<QUrl> files = localFiles(event->mimeData());
  event->acceptProposedAction();
  if (!files.isEmpty() && m_onFiles) m_onFiles(files);
}

void FileDropTarget::resizeEvent(QResizeEvent *) {
  m_child->setGeometry(rect());
  m_hint->setGeometry(rect());
}

MediaContextTarget::MediaContextTarget(QWidget *child, std::optional<MediaMenuActions> actions,
                                       std::function<void(QPoint)> fallbackMenu, QWidget *parent)
    : QWidget(parent), m_child(child), m_actions(std::move(actions)), m_fallbackMenu(std::move(fallbackMenu)) {
  m_child->setParent(this);
  m_opacity = new QGraphicsOpacityEffect(this);
  m_opacity->setOpacity(1);
  // The effect stays disabled until the child is lifted, so normal painting does not go through
  // it.
  m_opacity->setEnabled(false);
  m_child->setGraphicsEffect(m_opacity);
  m_longPress = new QTimer(this);
  m_longPress->setSingleShot(true);
  m_longPress->setInterval(kLongPressMs);
  connect(m_longPress, &QTimer::timeout, this, [this] {
    m_longPressFired = true;
    requestMenu(m_pressGlobal, false);
  });
  m_child->installEventFilter(this);
  // Mouse events go to the innermost widget, so the descendants need the filter too. Those added
  // after construction are not watched.
  for (QWidget *w : m_child->findChildren<QWidget *>()) w->installEventFilter(this);
  setSizePolicy(m_child->sizePolicy());
  resize(m_child->size());
}

void MediaContextTarget::resizeEvent(QResizeEvent *) {
  m_child->setGeometry(rect());
}

void MediaContextTarget::setLifted(bool lifted) {
  m_lifted = lifted;
  m_opacity->setEnabled(lifted);
  m_opacity->setOpacity(lifted ? kLiftedOpacity : 1);
}

void MediaContextTarget::requestMenu(QPoint globalPosition, bool byMouse) {
  // The media menu needs a recorded press and a visible child; otherwise a long press falls back
  // to the plain menu and a right click does nothing here.
  if (m_actions && m_actions->open && m_lastPointer && m_child->isVisible()) {
    MediaMenuRequest request;
    request.byMouse = byMouse;
    request.fallbackMenu = m_fallbackMenu;
    // Grabbed before setLifted, or the picture would show the child already dimmed.
    request.picture = m_child->grab().toImage();
    request.pointer = *m_lastPointer;
    request.position = globalPosition;
    request.rect = QRect(m_child->mapToGlobal(QPoint(0, 0)), m_child->size());
    // The menu may close after this widget is gone; the guarded pointer then makes the callback do
    // nothing.
    QPointer<MediaContextTarget> self(this);
    request.onClosed = [self] {
      if (self) self->setLifted(false);
    };
    // Comes before open, so that a menu closing at once still leaves the child undimmed.
    setLifted(true);
    m_actions->open(request);
    return;
  }
  if (!byMouse && m_fallbackMenu) m_fallbackMenu(globalPosition);
}

bool MediaContextTarget::eventFilter(QObject *, QEvent *event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto *e = static_cast<QMouseEvent *>(event);
      m_lastPointer = nextPointerNumber();
      m_longPressFired = false;
      m_pressGlobal = e->globalPosition().toPoint();
      if (e->button() == Qt::RightButton) {
        // A secondary click is the mouse's own; only the note's media menu answers it.
        if (m_actions) requestMenu(m_pressGlobal, true);
      } else if (e->button() == Qt::LeftButton && (m_actions || m_fallbackMenu)) {
        // Starts the hold timer; release, hiding or a large enough move stops it before it fires.
        m_longPress->start();
      }
      break;
    }
    case QEvent::MouseMove: {
      auto *e = static_cast<QMouseEvent *>(event);
      // Movement beyond the platform's drag distance counts as a drag and no longer as a long
      // press.
      if (m_longPress->isActive() &&
          (e->globalPosition().toPoint() - m_pressGlobal).manhattanLength() > QApplication::startDragDistance())
        m_longPress->stop();
      break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::Hide: m_longPress->stop(); break;
    default: break;
  }
  // Nothing is consumed, so the child still gets its clicks and moves.
  return false;
}

}  // namespace tuvo
