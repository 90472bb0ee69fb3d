/*
 * Runs a one-line name entry that ends by submitting or cancelling. Enter passes the text to the
 * submit callback, and a refusal it returns is stored and shown under the field. That stored
 * refusal drives the message, the outline colour and the height, so it is changed through
 * showRefusal, which refreshes all three. A filter on the whole application watches for presses
 * outside the field, and cancelling removes it.
 */
#include "ui/sidebar/views/folder_name_field.h"

#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/palette_text.h"
#include "ui/sidebar/note_card_layout.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr double kNameFieldIcon = 16;
constexpr double kNameFieldGap = 8;

}  // namespace

FolderNameDialog::FolderNameDialog(double indent, const QString &initialName, Submit onSubmit,
                                   std::function<void()> onCancel, double textScale, QWidget *parent)
    : QWidget(parent), m_indent(indent), m_textScale(textScale), m_onSubmit(std::move(onSubmit)),
      m_onCancel(std::move(onCancel)) {
  setObjectName(u"folder-name-dialog"_s);
  const UiTheme &theme = currentUiTheme(this);
  m_edit = new QLineEdit(this);
  m_edit->setObjectName(u"folder-name-field"_s);
  m_edit->setPlaceholderText(u"Folder name"_s);
  m_edit->setAccessibleName(u"Folder name"_s);
  m_edit->setFrame(false);
  m_edit->setMaxLength(kMaxTypedLength);
  m_edit->setText(initialName.left(kMaxTypedLength));
  m_edit->selectAll();
  m_edit->setFont(fontOf(makeTextStyle(theme.text, std::nullopt, 14 * textScale, 400)));
  // The box draws the outline; the field inside it has none of its own.
  m_edit->setStyleSheet(u"QLineEdit { background: transparent; border: none; padding: 0; }"_s);
  m_edit->installEventFilter(this);
  setFocusProxy(m_edit);
  m_message = new QLabel(this);
  m_message->setObjectName(u"folder-name-refused"_s);
  m_message->setTextFormat(Qt::PlainText);
  m_message->setWordWrap(true);
  m_message->setFont(fontOf(makeTextStyle(theme.dangerColour(), std::nullopt, 12 * textScale, 400)));
  m_message->setStyleSheet(u"QLabel { color: %1; }"_s.arg(theme.dangerColour().toQColor().name()));
  m_message->hide();
  connect(m_edit, &QLineEdit::textChanged, this, [this] {
    // The first edit after a refusal clears it; without one there is nothing to lay out again.
    if (m_refusal) showRefusal(std::nullopt);
  });
  connect(m_edit, &QLineEdit::returnPressed, this, [this] { submit(); });
  // Presses outside land on other widgets, so the filter has to sit on the application to see
  // them.
  qApp->installEventFilter(this);
  // Waits for the event loop, as the field is not on screen while it is being constructed and
  // takes the focus only once visible.
  QTimer::singleShot(0, m_edit, [edit = QPointer<QLineEdit>(m_edit)] {
    if (QLineEdit *e = edit.data(); e && e->isVisible()) e->setFocus(Qt::OtherFocusReason);
  });
}

FolderNameDialog::~FolderNameDialog() {
  qApp->removeEventFilter(this);
}

int FolderNameDialog::boxHeight() const {
  return int(scaledSize(m_textScale, 32));
}

QRectF FolderNameDialog::boxRect() const {
  return {kBoxInset, 1, width() - 2 * kBoxInset, double(boxHeight() - 2)};
}

QSize FolderNameDialog::sizeHint() const {
  int h = boxHeight();
  // Must use the same width as resizeEvent, or the wrapped message would need a different height:
  // 232 px wide with an indent of 12 leaves 212.
  if (m_refusal) h += m_message->heightForWidth(std::max(40, width() - int(m_indent) - 8)) + 4;
  return {200, h};
}

void FolderNameDialog::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  const int box = boxHeight();
  // With an indent of 12 the text starts at 12 + 16 + 8 = 36, clear of the icon that paintEvent
  // draws.
  const int textLeft = int(m_indent + kNameFieldIcon + kNameFieldGap);
  m_edit->setGeometry(textLeft, 2, std::max(10, width() - textLeft - 8), box - 4);
  const int messageWidth = std::max(40, width() - int(m_indent) - 8);
  m_message->setGeometry(int(m_indent), box + 2, messageWidth, m_message->heightForWidth(messageWidth));
}

void FolderNameDialog::submit() {
  if (!m_onSubmit) return;
  // The call may close the field and so delete this widget.
  QPointer<FolderNameDialog> self(this);
  const std::optional<FolderRefusal> refusal = m_onSubmit(m_edit->text());
  if (!self) return;
  if (refusal) {
    showRefusal(refusal);
    m_edit->setFocus(Qt::OtherFocusReason);
  }
}

void FolderNameDialog::showRefusal(std::optional<FolderRefusal> refusal) {
  m_refusal = refusal;
  m_message->setText(refusal ? folderRefusalMessage(*refusal) : QString());
  m_message->setVisible(refusal.has_value());
  m_edit->setAccessibleDescription(m_message->text());
  // The message's height depends on its text, so the layout is redone although the widget's size
  // has not changed.
  resizeEvent(nullptr);
  updateGeometry();
  update();
}

void FolderNameDialog::cancel() {
  // A press outside and Escape can both ask to cancel; the callback runs once.
  if (m_cancelled) return;
  m_cancelled = true;
  qApp->removeEventFilter(this);
  if (m_onCancel) m_onCancel();
}

bool FolderNameDialog::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_edit && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
    cancel();
    return true;
  }
  if (event->type() == QEvent::MouseButtonPress && isVisible()) {
    auto *target = qobject_cast<QWidget *>(watched);
    const auto *press = static_cast<QMouseEvent *>(event);
    // Only the window's own widgets: a press on a menu or popup elsewhere is not "outside".
    if (target && target->window() == window() && !isAncestorOf(target) && target != this) {
      // Checks the position too: a press on another widget that lies over the field's own area
      // does not cancel.
      const QPoint local = mapFromGlobal(press->globalPosition().toPoint());
      // Deferred so that the pressed widget gets its event first and this field is not destroyed
      // inside its own filter. If it is deleted meanwhile, the timer does nothing.
      if (!rect().contains(local)) QTimer::singleShot(0, this, [this] { cancel(); });
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FolderNameDialog::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = boxRect();
  p.setPen(QPen((m_refusal ? theme.dangerColour() : theme.focusOutline).toQColor(), 1.5));
  p.setBrush(theme.card.toQColor());
  p.drawRoundedRect(box, 6, 6);
  const QRectF icon(m_indent, box.center().y() - kNameFieldIcon / 2, kNameFieldIcon, kNameFieldIcon);
  paintGlyph(p, iconFolder(), icon, theme.textSecondary.toQColor());
}

}  // namespace tuvo
