/*
 * Lays out and paints the card of one attached file and runs its actions. setConfig brings in the
 * data: it follows the upload progress, adds or drops the remove button, then refreshes and lays
 * out. Opening or saving by click, key, menu or accessibility node ends in openOrSave, which
 * suspends while the handoff runs and lets one attempt in at a time through m_busy. refresh
 * carries each change of transfer state to the status row, tooltip, accessible texts and painting.
 */
#include "editor/note/views/file_block.h"

#include "attachments/file_attacher.h"
#include "attachments/views/attachment_chrome.h"
#include "attachments/views/file_attachment_menu.h"
#include "voice/voice_player.h"
#include "core/text/formatters.h"
#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/menu_view.h"
#include "kit/views/small_icon_button.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr double kFileCardRadius = 7;
constexpr int kFileInset = 12;
// Room for the remove button before zoom: 28 wide and 6 from the edge takes 34, which leaves 4
// between it and the text.
constexpr int kFileInsetWithRemove = 38;
constexpr int kFileLeadSlot = 20;
constexpr int kFileLeadGap = 10;

// One node: the name and size, the open or save hint, and the moves that exist.
class AccessibleFileBlock final : public QAccessibleWidget {
public:
  explicit AccessibleFileBlock(FileBlock *block) : QAccessibleWidget(block, QAccessible::Button) {}

  [[nodiscard]] QString text(QAccessible::Text t) const override {
    const auto *b = static_cast<const FileBlock *>(widget());
    if (t == QAccessible::Name) return b->name() + u", "_s + formatByteSize(b->config().attachment.bytes());
    if (t == QAccessible::Description || t == QAccessible::Help) return b->actionHint();
    return QAccessibleWidget::text(t);
  }
  [[nodiscard]] QStringList actionNames() const override {
    const auto *b = static_cast<const FileBlock *>(widget());
    // The press is offered at all times, while a move is named only when its callback exists;
    // doAction checks the callbacks again.
    QStringList names{pressAction()};
    if (b->config().moveUp) names << u"Move up"_s;
    if (b->config().moveDown) names << u"Move down"_s;
    return names;
  }
  void doAction(const QString &action) override {
    auto *b = static_cast<FileBlock *>(widget());
    // The returned task is dropped on purpose: a QCoro task starts at the call and runs on without
    // an owner.
    if (action == pressAction()) (void)b->primaryAction();
    else if (action == u"Move up" && b->config().moveUp) b->config().moveUp();
    else if (action == u"Move down" && b->config().moveDown) b->config().moveDown();
  }
};

// Qt offers objects of other classes to this factory too, and null leaves them to the next one.
QAccessibleInterface *fileBlockAccessible(const QString &, QObject *object) {
  if (auto *block = qobject_cast<FileBlock *>(object)) return new AccessibleFileBlock(block);
  return nullptr;
}

}  // namespace

FileBlock::FileBlock(FileBlockConfig config, QWidget *parent) : QWidget(parent) {
  // A static initialiser runs once, so the factory is installed a single time however many blocks
  // are made.
  static const bool installed = [] {
    QAccessible::installFactory(fileBlockAccessible);
    return true;
  }();
  (void)installed;
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  // Must exist before setConfig, whose refresh and layout both use it.
  m_status = new TransferStatusRow({}, this);
  setConfig(std::move(config));
}

// A suspended openOrSave holds its own share of this flag and reads it on resuming, when the
// block's members may be gone.
FileBlock::~FileBlock() { *m_alive = false; }

void FileBlock::setConfig(FileBlockConfig config) {
  // Compared before m_config is replaced. Without this check each setConfig with the same source
  // would add another listener.
  const bool newSource = config.uploadProgress != m_config.uploadProgress;
  m_config = std::move(config);
  if (newSource && m_config.uploadProgress) {
    // The progress source may outlive the block, so the listener checks the flag before using
    // this. It ignores the value passed in, as refresh reads the source again.
    const std::weak_ptr<bool> alive = m_alive;
    m_config.uploadProgress->listen([alive, this](const std::optional<double> &) {
      if (const std::shared_ptr<bool> live = alive.lock(); live && *live) refresh();
    });
  }
  setObjectName(u"note-file-body-"_s + m_config.attachment.hash());
  if (m_config.remove && !m_remove) {
    // The callback is looked up at the click, so a later config with another remove needs no new
    // button.
    m_remove = new CompactIconButton(iconClose(), u"Remove file"_s, [this] {
      if (m_config.remove) m_config.remove();
    }, 16, this);
    m_remove->setObjectName(u"remove-note-file"_s);
    m_remove->show();
  } else if (!m_config.remove && m_remove) {
    delete m_remove;
    m_remove = nullptr;
  }
  refresh();
  // A button that came or went changes the text's right inset, and a new config brings no resize
  // event of its own. The handler does not read its event, so null will do.
  resizeEvent(nullptr);
}

bool FileBlock::openable() const {
  const FileAttachment *file = m_config.attachment.file();
  // Without file details this is false, so primaryAction asks for a save, which openOrSave then
  // turns down.
  return file && !isExecutable(*file);
}

QString FileBlock::name() const {
  const FileAttachment *file = m_config.attachment.file();
  return file ? file->name : QString();
}

QString FileBlock::actionHint() const { return (openable() ? u"Open "_s : u"Save a copy of "_s) + name(); }

QString FileBlock::tooltipText() const { return actionHint(); }

TransferStatus FileBlock::transferStatus() const {
  TransferStatus status;
  status.sizeBytes = m_config.attachment.bytes();
  status.downloadFailed = m_notDownloaded;
  status.uploaded = m_config.attachment.attachmentId().has_value();
  // Once the attachment has an id the progress source is no longer followed, even if it is still
  // set.
  status.followsProgress = !status.uploaded && m_config.uploadProgress;
  if (m_config.uploadProgress) status.progress = m_config.uploadProgress->value();
  return status;
}

QString FileBlock::sizeLine() const { return transferStatus().text(); }

QList<FileMenuEntry> FileBlock::menuEntries() const {
  const FileAttachment *file = m_config.attachment.file();
  if (!file) return {};
  return fileAttachmentMenuEntries(*file, bool(m_config.moveUp), bool(m_config.moveDown), bool(m_config.remove));
}

void FileBlock::refresh() {
  m_status->setStatus(transferStatus());
  setToolTip(tooltipText());
  setAccessibleName(name() + u", "_s + formatByteSize(m_config.attachment.bytes()));
  setAccessibleDescription(actionHint());
  update();
}

int FileBlock::px(double length) const {
  // A zero, negative or non-finite scale counts as 1. At 1.5 the body height of 48 becomes 72 and
  // the radius of 7 becomes 10.5, rounded to 11.
  const double k = m_config.scale > 0 && std::isfinite(m_config.scale) ? m_config.scale : 1;
  return int(std::lround(length * k));
}

QRectF FileBlock::bodyRect() const { return QRectF(0, 0, width(), px(kBodyHeight)); }

QSize FileBlock::sizeHint() const { return {px(320), px(kBodyHeight + kBottomGap)}; }

void FileBlock::resizeEvent(QResizeEvent *) {
  const int right = px(m_remove ? kFileInsetWithRemove : kFileInset);
  // The sum is scaled as a whole, so it is rounded once. paintEvent uses the same expression,
  // which keeps the name and the status row on one left edge.
  const int textLeft = px(kFileInset + kFileLeadSlot + kFileLeadGap);
  const int textWidth = std::max(0, width() - textLeft - right);
  const QFontMetrics name(font());
  const int lineHeight = name.height();
  const int statusHeight = std::max(m_status->sizeHint().height(), 14);
  const int body = px(kBodyHeight);
  // Centres the name, a gap of 2 and the status row as one group: with a body of 48, a line height
  // of 16 and a status height of 14, top is 8 and the row starts at 26.
  const int top = (body - (lineHeight + 2 + statusHeight)) / 2;
  m_status->setGeometry(textLeft, top + lineHeight + 2, textWidth, statusHeight);
  const int remove = px(28);
  if (m_remove) m_remove->setGeometry(width() - px(6) - remove, (body - remove) / 2, remove, remove);
}

void FileBlock::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  // The half-pixel inset keeps the outline's full width inside the widget.
  card.addRoundedRect(bodyRect().adjusted(0.5, 0.5, -0.5, -0.5), px(kFileCardRadius), px(kFileCardRadius));
  const Colour fill = m_hovered ? theme.hoverFill(theme.surface) : theme.surface;
  p.fillPath(card, fill.toQColor());
  p.setPen(QPen(theme.border.toQColor(), 1));
  p.drawPath(card);
  const QRectF lead(px(kFileInset), (px(kBodyHeight) - px(kFileLeadSlot)) / 2.0, px(kFileLeadSlot), px(kFileLeadSlot));
  const QColor secondary = theme.textSecondary.toQColor();
  if (m_busy) {
    p.setPen(QPen(secondary, 1.75, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree: this runs from twelve o'clock clockwise
    // through 270 degrees and leaves the upper left quarter open.
    p.drawArc(lead.adjusted(2, 2, -2, -2), 90 * 16, -270 * 16);
  } else {
    paintGlyph(p, m_notDownloaded ? iconCloudOff() : iconFile(), lead, secondary);
  }
  const int right = px(m_remove ? kFileInsetWithRemove : kFileInset);
  const int textLeft = px(kFileInset + kFileLeadSlot + kFileLeadGap);
  // The box ends 2 above the status row and the name sits at its bottom, so the name follows the
  // place resizeEvent gave the row.
  const QRect nameRect(textLeft, 0, std::max(0, width() - textLeft - right), m_status->y() - 2);
  p.setPen(theme.text.toQColor());
  p.drawText(nameRect, Qt::AlignLeft | Qt::AlignBottom,
             fontMetrics().elidedText(name(), Qt::ElideRight, nameRect.width()));
}

void FileBlock::enterEvent(QEnterEvent *) {
  m_hovered = true;
  update();
}

void FileBlock::leaveEvent(QEvent *) {
  m_hovered = false;
  update();
}

void FileBlock::mousePressEvent(QMouseEvent *event) {
  // The gap below the card belongs to the widget but not to bodyRect, so a press there is passed
  // on as well.
  if (m_config.framed || event->button() != Qt::LeftButton || !bodyRect().contains(event->position())) {
    event->ignore();
    return;
  }
  m_pressed = true;
  event->accept();
}

void FileBlock::mouseReleaseEvent(QMouseEvent *event) {
  const bool pressed = std::exchange(m_pressed, false);
  // A press this block passed on (to the tile frame around it) has its release passed on too:
  // the frame's tap opens the file.
  if (event->button() != Qt::LeftButton || !pressed) {
    event->ignore();
    return;
  }
  // Letting go outside the card cancels the click.
  if (bodyRect().contains(event->position())) (void)primaryAction();
}

void FileBlock::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    (void)primaryAction();
    return;
  }
  QWidget::keyPressEvent(event);
}

void FileBlock::contextMenuEvent(QContextMenuEvent *event) {
  ContextMenuConfig config;
  config.globalPosition = event->globalPos();
  for (const FileMenuEntry &entry : menuEntries()) config.entries.append(fileMenuEntry(entry));
  // The menu may report after the block is deleted, so the callback holds a guarded pointer; a
  // result without an id does nothing.
  const QPointer<FileBlock> self(this);
  config.onResult = [self](std::optional<QString> id) {
    if (FileBlock *block = self.data(); block && id) block->choose(*id);
  };
  (void)showContextMenu(this, std::move(config));
  event->accept();
}

void FileBlock::choose(const QString &id) {
  // Conditions are checked again here, since the config may have changed while the menu was open.
  if (id == u"open" && openable()) (void)openOrSave(false);
  else if (id == u"save") (void)openOrSave(true);
  else if (id == u"up" && m_config.moveUp) m_config.moveUp();
  else if (id == u"down" && m_config.moveDown) m_config.moveDown();
  else if (id == u"remove" && m_config.remove) m_config.remove();
}

QCoro::Task<void> FileBlock::primaryAction() { return openOrSave(!openable()); }

QCoro::Task<void> FileBlock::openOrSave(bool save) {
  // The check and the flag come before the first suspension, so a second click finds the block
  // busy.
  if (m_busy || !m_config.attachment.file()) co_return;
  m_busy = true;
  m_notDownloaded = false;
  refresh();
  const FileHandoff handoff = m_config.handoff ? m_config.handoff() : FileHandoff{};
  const bool hasFetch = bool(handoff.fetch);
  // Copied before suspending: setConfig may replace m_config during the wait, and this attempt
  // must finish with the file and name it began with.
  const Attachment file = m_config.attachment;
  const QString fileName = name();
  const std::shared_ptr<bool> alive = m_alive;
  const QPointer<FileBlock> self(this);
  // Remains the outcome when the handoff has no store.
  FileHandoffOutcome outcome = FileHandoffOutcome::failed;
  if (handoff.store && save) {
    outcome = co_await saveAttachmentCopy(file, handoff);
  } else if (handoff.store) {
    outcome = co_await openAttachment(file, handoff);
  }
  // The block may have been deleted during the wait, so only locals of the coroutine are used
  // until this check has passed.
  if (!*alive || !self) co_return;
  m_busy = false;
  m_notDownloaded = outcome == FileHandoffOutcome::notDownloaded;
  refresh();
  if (const std::optional<FileHandoffToast> toast = fileHandoffToast(outcome, hasFetch, save, fileName))
    showFileHandoffToast(this, *toast);
}

}  // namespace tuvo
