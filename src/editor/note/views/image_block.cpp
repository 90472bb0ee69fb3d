/*
 * Shows one attached image of a note, with the badges, notices and controls that lie over it.
 * setConfig() is the entry for every new state: it stores the configuration, starts a load when
 * the picture's key changed, and lets refreshChrome() create, drop or update the child widgets.
 * Loading runs in a coroutine that may outlast the block, so its result passes an alive flag and a
 * generation number before it touches anything. Upload progress reaches the block through a
 * listener, and dragging the width handle comes back as handlePressed(), handleMoved() and
 * handleReleased(). The block holds no document state itself: selecting, resizing, moving and
 * removing go out through the configuration's callbacks.
 */
#include "editor/note/views/image_block.h"

#include "kit/views/spinner_clock.h"

#include "attachments/images/image_decoding.h"
#include "attachments/images/stored_image.h"
#include "editor/field/views/embedded_block_support.h"
#include "editor/field/views/image_line_menu.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/views/scaled_style_sheet.h"
#include "kit/theme/views/toolkit_style.h"
#include "voice/voice_player.h"

#include <QDesktopServices>
#include <QFuture>
#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <cmath>

namespace tuvo {

namespace {

// Before the note's zoom.
constexpr int kImageRemoveSize = 30;
constexpr int kImageRemoveInset = 6;
constexpr int kImageHandleWidth = 19;
// A download badge's buttons: the window's own at 100 %, drawn at the note's zoom like the badge.
constexpr char kDownloadButtonSheet[] =
    "QToolButton { min-width: 24px; min-height: 24px; border-radius: 7px; font-size: 14px; }";

// Renders the picture through a temporary scene, because Qt offers its blur only as an effect on a
// widget or scene item. The result has the source's pixel size; a null image comes back as it is.
QImage blurredImageCopy(const QImage &source, double sigma) {
  if (source.isNull()) return source;
  QGraphicsScene scene;
  auto *item = new QGraphicsPixmapItem(QPixmap::fromImage(source));
  auto *blur = new QGraphicsBlurEffect;
  blur->setBlurRadius(sigma * 2.5);
  blur->setBlurHints(QGraphicsBlurEffect::PerformanceHint);
  // The item takes over the effect and the scene takes over the item, so both go when the scene
  // leaves this function.
  item->setGraphicsEffect(blur);
  scene.addItem(item);
  QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  // The source rectangle is given outright: the scene's own bounds include the blur's spill and
  // would shrink the picture to fit.
  scene.render(&p, QRectF(), QRectF(0, 0, source.width(), source.height()));
  return out;
}

// A picture frame with a hill and a sun, all in proportion to size. The pen never gets thinner
// than 1.2: size 28 gives 2, size 14 would give 1 and is lifted. The painter's state is restored
// for the caller.
void drawImageGlyph(QPainter &p, QPointF centre, double size, const QColor &colour) {
  p.save();
  p.setPen(QPen(colour, std::max(1.2, size / 14)));
  p.setBrush(Qt::NoBrush);
  const QRectF frame(centre.x() - size / 2, centre.y() - size * 0.4, size, size * 0.8);
  p.drawRoundedRect(frame, size * 0.12, size * 0.12);
  QPainterPath hill;
  hill.moveTo(frame.left() + size * 0.12, frame.bottom() - size * 0.12);
  hill.lineTo(frame.left() + size * 0.4, frame.top() + size * 0.4);
  hill.lineTo(frame.left() + size * 0.62, frame.bottom() - size * 0.3);
  hill.lineTo(frame.right() - size * 0.12, frame.bottom() - size * 0.12);
  p.drawPath(hill);
  p.drawEllipse(QPointF(frame.right() - size * 0.28, frame.top() + size * 0.25), size * 0.07, size * 0.07);
  p.restore();
}

// A small round button with a white cross on dark glass.
class ImageRemoveButton final : public QToolButton {
public:
  explicit ImageRemoveButton(QWidget *parent) : QToolButton(parent) {
    // Only the size at 100 %; the block's resizeEvent() sets the zoomed one.
    setFixedSize(kImageRemoveSize, kImageRemoveSize);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Remove image"));
    new BlockTooltip(this, QStringLiteral("Remove image"));
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(255 * 0.58)));
    p.drawEllipse(rect());
    // Drawn for the button's size, which follows the note's zoom.
    const double k = width() / double(kImageRemoveSize);
    p.setPen(QPen(Qt::white, 1.8 * k, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = QRectF(rect()).center();
    // Half the cross's extent: 5.1 at the full 30 pixel button, and in step with the button at
    // other zooms.
    const double r = 17 / 2.0 * 0.6 * k;
    p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
    p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
  }
};

// The bar along a single image's right edge that resizes it.
class ImageWidthHandle final : public QWidget {
public:
  explicit ImageWidthHandle(ImageBlock &block) : QWidget(&block), m_block(block) {
    setObjectName(QStringLiteral("image-width-handle"));
    setCursor(Qt::SizeHorCursor);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, int(255 * (m_down ? 0.95 : 0.7))));
    const double k = width() / double(kImageHandleWidth);
    // The visible bar is narrower than the widget that takes the mouse: 5 of 19 pixels, starting
    // at 7. An image lower than the two 14 pixel margins gives a height of zero, not a negative
    // one.
    p.drawRoundedRect(QRectF(7 * k, 14 * k, 5 * k, std::max(0.0, height() - 28 * k)), 3 * k, 3 * k);
  }
  void mousePressEvent(QMouseEvent *event) override {
    if (event->button() != Qt::LeftButton) return;
    m_down = true;
    // Global coordinates, since the handle sits on the edge it moves: a local position would shift
    // with each resize and distort the next step.
    m_last = event->globalPosition().x();
    m_block.handlePressed();
    update();
  }
  void mouseMoveEvent(QMouseEvent *event) override {
    if (!m_down) return;
    const double x = event->globalPosition().x();
    // The distance since the last move, not since the press, because the block adds it to its
    // current width.
    const double dx = x - m_last;
    m_last = x;
    m_block.handleMoved(dx);
  }
  void mouseReleaseEvent(QMouseEvent *) override {
    if (!m_down) return;
    m_down = false;
    update();
    m_block.handleReleased();
  }

private:
  ImageBlock &m_block;
  bool m_down = false;
  double m_last = 0;
};

// Gets the picture from the pending bytes if there are any, else from the store, and hands it to
// done. The parameters are taken by value: they live in the coroutine's frame, while the block
// that started it may be gone when it resumes. With neither source, done receives an empty
// optional.
QCoro::Task<void> loadBlockPicture(std::shared_ptr<bool> alive, ImageBlockConfig config, QSize target, double ratio,
                                   std::function<void(std::optional<QImage>)> done) {
  std::optional<QImage> picture;
  const ImageAttachment *details = config.attachment.image();
  if (details && details->pendingBytes) {
    const QByteArray bytes = *details->pendingBytes;
    // Decoding runs on a pool thread with its own handle on the bytes, so the interface stays
    // responsive meanwhile.
    QFuture<std::optional<QImage>> decoding =
        QtConcurrent::run([bytes, target] { return decodeForDisplay(bytes, target); });
    picture = co_await decoding;
  } else if (config.store) {
    const bool thumb = imageShowsThumbnail(config.attachment, config.size.inGrid);
    std::optional<QString> fallback;
    QString hash = config.attachment.hash();
    if (thumb) {
      // The thumbnail is asked for first and the full image stands by as the fallback.
      fallback = hash;
      hash = *details->thumbHash;
    }
    auto provider = std::make_shared<const StoredImageProvider>(hash, fallback, *config.store, config.transfer,
                                                                config.size.inGrid);
    const StoredImageKey key = provider->obtainKey(QSizeF(config.size.width, config.size.height), ratio);
    picture = co_await provider->load(key);
  }
  // Checked after the last wait, since the block can be destroyed during any of them. The flag is
  // shared, so it can still be read then.
  if (!*alive) co_return;
  done(std::move(picture));
}

}  // namespace

// --- ImageUploadBadge ---

ImageUploadBadge::ImageUploadBadge(QWidget *parent)
    : QWidget(parent), m_spin(new SpinnerClock(this, std::chrono::milliseconds(1200))) {
  setObjectName(QStringLiteral("image-upload-badge"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // No progress is known at first, so the ring turns until setState() brings a fraction.
  m_spin->setWanted(true);
}

void ImageUploadBadge::setState(bool preparing, std::optional<double> progress) {
  m_preparing = preparing;
  m_progress = progress;
  // A known fraction is drawn as a still arc and needs no animation; while preparing, the ring
  // turns whatever the progress says.
  m_spin->setWanted(!progress || preparing);
  update();
}

bool ImageUploadBadge::spinning() const { return m_spin->running(); }

void ImageUploadBadge::setScale(double scale) {
  // Written as a negation so that NaN is refused along with zero and negative scales.
  if (!(scale > 0) || scale == m_scale) return;
  m_scale = scale;
  update();
}

void ImageUploadBadge::paintEvent(QPaintEvent *) {
  m_spin->painted();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.18)));
  const double k = m_scale;
  QFont font = this->font();
  font.setPixelSize(std::max(1, int(std::lround(12 * k))));
  p.setFont(font);
  const QString label = text();
  const double textWidth = QFontMetricsF(font).horizontalAdvance(label);
  // At scale 1 the width is 12 of margin, 17 for the ring, 8 of gap, the text and 12 of margin;
  // the height is 33.
  const QSizeF pill((12 + 17 + 8) * k + textWidth + 12 * k, (8 + 17 + 8) * k);
  const QRectF box(QPointF((width() - pill.width()) / 2, (height() - pill.height()) / 2), pill);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, int(255 * 0.62)));
  p.drawRoundedRect(box, pill.height() / 2, pill.height() / 2);
  // The ring is 15 wide in its 17 pixel slot, one pixel in on each side, which leaves room for
  // half of the 2 pixel pen.
  const QRectF ring(box.left() + 13 * k, box.top() + 9 * k, 15 * k, 15 * k);
  p.setPen(QPen(QColor(255, 255, 255, int(255 * 0.24)), 2 * k));
  p.drawEllipse(ring);
  p.setPen(QPen(Qt::white, 2 * k, Qt::SolidLine, Qt::RoundCap));
  if (m_progress && !m_preparing) {
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. This starts at
    // twelve and runs clockwise: a progress of 0.25 spans -1440, a quarter turn.
    p.drawArc(ring, 90 * 16, -int(std::clamp(*m_progress, 0.0, 1.0) * 360 * 16));
  } else {
    // A quarter arc whose start moves clockwise as the angle grows.
    p.drawArc(ring, -int(m_spin->angle() * 16), 90 * 16);
  }
  p.setPen(Qt::white);
  p.drawText(QRectF(ring.right() + 9 * k, box.top(), textWidth + 1, box.height()), Qt::AlignVCenter, label);
}

// --- MissingFileNotice ---

MissingFileNotice::MissingFileNotice(bool compact, QWidget *parent) : QWidget(parent), m_compact(compact) {
  setObjectName(QStringLiteral("missing-file-notice"));
}

void MissingFileNotice::setScale(double scale) {
  if (!(scale > 0) || scale == m_scale) return;
  m_scale = scale;
  update();
}

QString MissingFileNotice::text() const {
  return m_compact ? QString() : QStringLiteral("Not on this device yet");
}

void MissingFileNotice::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), theme.surface.toQColor());
  const QColor muted = theme.textMuted.toQColor();
  const double k = m_scale;
  const double glyph = (m_compact ? 18 : 24) * k;
  // Glyph and text are centred as one column: at scale 1 they take 24 + 22 = 46, so a tile 146
  // high starts them at 50.
  const double total = m_compact ? glyph : glyph + (6 + 16) * k;
  const double top = (height() - total) / 2;
  drawImageGlyph(p, QPointF(width() / 2.0, top + glyph / 2), glyph, muted);
  if (m_compact) return;
  QFont font = this->font();
  font.setPixelSize(std::max(1, int(std::lround(12 * k))));
  p.setFont(font);
  p.setPen(muted);
  p.drawText(QRectF(0, top + glyph + 6 * k, width(), 16 * k), Qt::AlignHCenter | Qt::AlignVCenter, text());
}

// --- AttachmentDownloadBadge ---

AttachmentDownloadBadge::AttachmentDownloadBadge(QString address, bool fetching, double radius, bool compact,
                                                 std::function<void()> retry, QWidget *parent)
    : QWidget(parent), m_address(std::move(address)), m_fetching(fetching), m_radius(radius), m_compact(compact) {
  // The state is fixed for the badge's lifetime: ImageBlock replaces the badge when a fetch starts
  // or ends. While fetching there are no buttons, hence the early return.
  setObjectName(fetching ? QStringLiteral("image-downloading") : QStringLiteral("image-download-failed"));
  if (fetching) return;
  if (retry) {
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    m_retry = button;
    m_retry->setObjectName(QStringLiteral("retry-image-download"));
    m_retry->setText(QStringLiteral("Retry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    connect(m_retry, &QAbstractButton::clicked, this, [retry = std::move(retry)] { retry(); });
  }
  if (downloadCanOpen(m_address, m_compact)) {
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    m_open = button;
    m_open->setObjectName(QStringLiteral("open-image-address"));
    m_open->setText(QStringLiteral("Open link"));
    m_open->setCursor(Qt::PointingHandCursor);
    const QUrl url(m_address, QUrl::StrictMode);
    connect(m_open, &QAbstractButton::clicked, this, [url] { QDesktopServices::openUrl(url); });
  }
  // Comes after both buttons, as it styles only those that exist by now.
  sizeButtons();
}

void AttachmentDownloadBadge::sizeButtons() {
  const QString sheet = scaledStyleSheet(QString::fromLatin1(kDownloadButtonSheet), InterfaceScale{m_scale, 1});
  for (QAbstractButton *button : {m_retry, m_open})
    if (button) button->setStyleSheet(sheet);
}

QString AttachmentDownloadBadge::text() const {
  if (m_fetching) return m_compact ? QString() : downloadingText(m_address);
  return m_compact ? QString() : downloadFailureText(m_address);
}

void AttachmentDownloadBadge::setScale(double scale, double radius) {
  // An unusable scale is ignored, but a new radius that comes with it still counts.
  const bool changed = (scale > 0 && scale != m_scale) || radius != m_radius;
  if (!changed) return;
  if (scale > 0) m_scale = scale;
  m_radius = radius;
  sizeButtons();
  // The badge's own size may be unchanged, in which case Qt sends no resize, yet the new style
  // changes the buttons' size hints. The handler gets a null event here and must not read it.
  resizeEvent(nullptr);
  update();
}

// Centres the row of buttons under the glyph and the text. The vertical sums repeat those in
// paintEvent(), so a change to one needs the same change in the other, or buttons and drawing
// drift apart.
void AttachmentDownloadBadge::resizeEvent(QResizeEvent *) {
  QList<QAbstractButton *> buttons;
  if (m_retry) buttons.append(m_retry);
  if (m_open) buttons.append(m_open);
  const double k = m_scale;
  const double between = 4 * k;
  // Starts one gap below zero because each button adds a gap: widths of 50 and 70 at scale 1 give
  // -4 + 54 + 74 = 124.
  double total = -between;
  for (QAbstractButton *b : buttons) total += b->sizeHint().width() + between;
  double x = (width() - total) / 2;
  const double glyph = (m_compact ? 18 : 22) * k;
  const double textRoom = (m_compact ? 0 : 6 + 18) * k;
  const double gap = (m_compact ? 6 : 12) * k;
  const double buttonHeight = buttons.isEmpty() ? 0 : buttons.first()->sizeHint().height();
  // At scale 1 a full badge with buttons 28 high needs 22 + 24 + 12 + 28 = 86, so a tile 186 high
  // starts at 50.
  const double top = (height() - (glyph + textRoom + (buttons.isEmpty() ? 0 : gap + buttonHeight))) / 2;
  for (QAbstractButton *b : buttons) {
    b->setGeometry(QRectF(x, top + glyph + textRoom + gap, b->sizeHint().width(), buttonHeight).toRect());
    x += b->sizeHint().width() + between;
  }
}

void AttachmentDownloadBadge::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath frame;
  // Half a pixel in, so that the one pixel border falls on whole pixels and stays inside the
  // widget.
  frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
  p.fillPath(frame, theme.surface.toQColor());
  const double k = m_scale;
  QFont font = this->font();
  font.setPixelSize(std::max(1, int(std::lround(13 * k))));
  p.setFont(font);
  if (m_fetching) {
    const QString label = text();
    // Includes the gap before the label, so a compact badge without a label gets neither.
    const double w = label.isEmpty() ? 0 : 8 * k + QFontMetricsF(font).horizontalAdvance(label);
    const QSizeF pill((12 + 16) * k + w + 12 * k, (8 + 16 + 8) * k);
    const QRectF box(QPointF((width() - pill.width()) / 2, (height() - pill.height()) / 2), pill);
    QColor fill = theme.surface.toQColor();
    fill.setAlphaF(0.85f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 12 * k, 12 * k);
    QColor text = theme.text.toQColor();
    QColor track = text;
    track.setAlphaF(0.2f);
    const QRectF ring(box.left() + 12 * k, box.top() + 8 * k, 16 * k, 16 * k);
    p.setPen(QPen(track, 1.75 * k));
    p.drawEllipse(ring);
    p.setPen(QPen(text, 1.75 * k));
    // A fixed quarter arc from twelve o'clock: this badge has no progress value and no spinner.
    p.drawArc(ring, 90 * 16, -90 * 16);
    if (!label.isEmpty()) {
      p.drawText(QRectF(ring.right() + 8 * k, box.top(), w, box.height()), Qt::AlignVCenter,
                 QFontMetricsF(font).elidedText(label, Qt::ElideRight, std::max(0.0, width() - 60.0 * k)));
    }
    return;
  }
  QColor border = theme.text.toQColor();
  border.setAlphaF(0.3f);
  p.setPen(QPen(border, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(frame);
  const double glyph = (m_compact ? 18 : 22) * k;
  const double textRoom = (m_compact ? 0 : 6 + 18) * k;
  const bool buttons = m_retry || m_open;
  // Takes the same button as resizeEvent(), Retry before Open, so both arrive at the same top.
  const double buttonHeight = buttons ? (m_retry ? m_retry : m_open)->sizeHint().height() : 0;
  const double top = (height() - (glyph + textRoom + (buttons ? (m_compact ? 6 : 12) * k + buttonHeight : 0))) / 2;
  drawImageGlyph(p, QPointF(width() / 2.0, top + glyph / 2), glyph, theme.textMuted.toQColor());
  if (!m_compact) {
    p.setPen(theme.textMuted.toQColor());
    p.drawText(QRectF(22 * k, top + glyph + 6 * k, std::max(0.0, width() - 44 * k), 18 * k), Qt::AlignCenter, text());
  }
}

// --- ImageBlock ---

ImageBlock::ImageBlock(ImageBlockConfig config, QWidget *parent) : QWidget(parent) {
  setCursor(Qt::PointingHandCursor);
  setMouseTracking(true);
  setConfig(std::move(config));
}

// Loads and progress listeners may still hold this flag; after this they leave the block alone.
ImageBlock::~ImageBlock() { *m_alive = false; }

// For edits that only shift the image within the text: the offset and the names change, while the
// picture and its load stay.
void ImageBlock::moveTo(qsizetype offset) {
  m_config.attachment = m_config.attachment.withOffset(offset);
  applyPlaceNames();
}

void ImageBlock::applyPlaceNames() {
  // The offset is part of the name because the same image, with the same hash, can stand in a note
  // twice.
  const QString place = m_config.attachment.hash() + QStringLiteral("-") + QString::number(m_config.attachment.offset());
  setObjectName(QStringLiteral("note-image-") + place);
  if (m_remove) m_remove->setObjectName(QStringLiteral("remove-image-") + place);
}

void ImageBlock::setConfig(ImageBlockConfig config) {
  // Compared before the move below overwrites the old configuration. Listening again on an
  // unchanged source would add one more listener with each update.
  const bool progressChangedSource = config.uploadProgress != m_config.uploadProgress;
  m_config = std::move(config);
  applyPlaceNames();
  if (progressChangedSource && m_config.uploadProgress) {
    std::weak_ptr<bool> alive = m_alive;
    // The source can outlive the block, hence the weak flag. A call from an earlier source only
    // rereads the value of the current one.
    m_config.uploadProgress->listen([alive, this](const std::optional<double> &) {
      if (const std::shared_ptr<bool> live = alive.lock(); live && *live) progressChanged();
    });
  }
  m_progress = m_config.uploadProgress ? m_config.uploadProgress->value() : std::nullopt;
  const ImageAttachment *img = m_config.attachment.image();
  // Names what was last asked for: hash ab as a thumbnail at 320.6 by 200 gives ab/t@320x200.
  // Changes below a whole pixel therefore load nothing, while pending bytes that come or go do,
  // through the /p.
  const QString loadKey = m_config.attachment.hash() + (showsThumbnail() ? QStringLiteral("/t") : QString()) +
                          QStringLiteral("@%1x%2").arg(int(m_config.size.width)).arg(int(m_config.size.height)) +
                          (img && img->pendingBytes ? QStringLiteral("/p") : QString());
  // A linked image without bytes has nothing to load yet. The old key is kept, so the load starts
  // once the bytes arrive.
  const bool linkedWaiting = img && img->src && !img->pendingBytes;
  if (!linkedWaiting && loadKey != m_loadedFor) {
    m_loadedFor = loadKey;
    startLoading();
  }
  refreshChrome();
  update();
}

bool ImageBlock::showsThumbnail() const { return imageShowsThumbnail(m_config.attachment, m_config.size.inGrid); }

// Preparing is enough by itself; otherwise it takes both a progress source and an image that still
// needs its upload.
bool ImageBlock::uploadBadgeShown() const {
  const ImageAttachment *img = m_config.attachment.image();
  if (!img) return false;
  if (img->preparing) return true;
  return m_config.uploadProgress && imageNeedsUpload(m_config.attachment);
}

// Empty means unknown, which the badge shows as a turning ring; known values are held within 0 to
// 1.
std::optional<double> ImageBlock::shownProgress() const {
  const ImageAttachment *img = m_config.attachment.image();
  if (!img || img->preparing || !m_progress) return std::nullopt;
  return std::clamp(*m_progress, 0.0, 1.0);
}

std::optional<double> ImageBlock::blurSigma() const {
  const ImageAttachment *img = m_config.attachment.image();
  const bool preparing = img && img->preparing;
  return imageBlurSigma(preparing, uploadBadgeShown() && !preparing, shownProgress());
}

// Dragging counts beside hovering, so the handle does not vanish when the pointer runs ahead of
// the edge.
bool ImageBlock::handleShown() const {
  return m_config.resizable && bool(m_config.setWidthFactor) && m_config.availableWidth > 0 &&
         !m_config.size.inGrid && (m_hovered || m_dragging);
}

void ImageBlock::startLoading() {
  // Each start makes earlier loads stale: if load 3 begins while load 2 is decoding, the result of
  // 2 finds the number at 3 and is dropped. The old picture stays on screen until the new one
  // lands.
  const quint64 generation = ++m_generation;
  const double ratio = devicePixelRatioF();
  // Rounded up so that the target is never smaller than the area in device pixels: 100.5 at ratio
  // 1.5 is 150.75 and becomes 151.
  const QSize target(int(std::ceil(m_config.size.width * ratio)), int(std::ceil(m_config.size.height * ratio)));
  QPointer<ImageBlock> self(this);
  auto done = [self, generation](std::optional<QImage> picture) {
    ImageBlock *block = self.data();
    if (!block || block->m_generation != generation) return;
    if (picture && !picture->isNull()) {
      block->m_picture = *picture;
      // The blurred copy came from the old picture; paintEvent() makes a new one when it needs it.
      block->m_blurred = {};
      block->m_load = Load::shown;
    } else {
      block->m_load = Load::missing;
    }
    block->refreshChrome();
    block->update();
    emit block->loaded();
  };
  // With no source at all the answer is known at once. The state is set without loaded(), and
  // setConfig() refreshes the chrome afterwards.
  if (!m_config.store && !(m_config.attachment.image() && m_config.attachment.image()->pendingBytes)) {
    m_load = Load::missing;
    return;
  }
  // A QCoro task starts when called and runs on after its handle is dropped, so nothing needs to
  // be kept here.
  loadBlockPicture(m_alive, m_config, target, ratio, std::move(done));
}

void ImageBlock::reload() {
  const ImageAttachment *img = m_config.attachment.image();
  if (img && img->src && !img->pendingBytes) return;  // a linked image loads through its own fetch
  startLoading();
}

void ImageBlock::progressChanged() {
  m_progress = m_config.uploadProgress ? m_config.uploadProgress->value() : std::nullopt;
  refreshChrome();
  update();
}

// Brings the child widgets into line with the configuration and the load state. It builds only
// what is lacking and drops what no longer applies, so it can run after any change.
void ImageBlock::refreshChrome() {
  const ImageAttachment *img = m_config.attachment.image();
  // Compact by the tile's size before the note's zoom: a zoom changes no tile's kind.
  const bool compact = m_config.size.height < kCompactTileHeight * (m_config.scale > 0 ? m_config.scale : 1);
  const bool linked = img && img->src && !img->pendingBytes;
  if (linked) {
    // Retry turns a failed download into a fetch, and its end back. Later: the press on Retry
    // may still be on its way out of the old badge.
    if (m_download && m_download->fetching() != img->preparing) {
      // Hidden now and deleted later; clearing the pointer lets the new badge be made right below.
      m_download->hide();
      m_download->deleteLater();
      m_download = nullptr;
    }
    if (!m_download) {
      m_download = new AttachmentDownloadBadge(*img->src, img->preparing, cornerRadius(), compact, m_config.retryFetch,
                                               this);
      m_download->show();
    }
    m_download->setScale(m_config.scale, cornerRadius());
  } else if (m_download) {
    delete m_download;
    m_download = nullptr;
  }
  // A linked image is covered by its download badge, so it never gets this notice as well.
  const bool missing = !linked && m_load == Load::missing;
  // A tile that grew past the compact height gets the notice with its text, and back.
  const auto *shownNotice = qobject_cast<MissingFileNotice *>(m_notice);
  if (shownNotice && shownNotice->compact() != compact) {
    delete m_notice;
    m_notice = nullptr;
  }
  if (missing && !m_notice) {
    m_notice = new MissingFileNotice(compact, this);
    m_notice->show();
  } else if (!missing && m_notice) {
    delete m_notice;
    m_notice = nullptr;
  }
  if (auto *notice = qobject_cast<MissingFileNotice *>(m_notice)) notice->setScale(m_config.scale);
  // The three covers exclude each other: download badge first, then the missing notice, then the
  // upload badge.
  const bool badge = !linked && !missing && uploadBadgeShown();
  if (badge && !m_badge) {
    m_badge = new ImageUploadBadge(this);
    m_badge->show();
  }
  if (m_badge) {
    m_badge->setScale(m_config.scale);
    // Once made, the upload badge is hidden and shown again rather than deleted.
    m_badge->setVisible(badge);
    m_badge->setState(img && img->preparing, shownProgress());
  }
  if (m_config.remove && !m_remove) {
    m_remove = new ImageRemoveButton(this);
    // The names were set before this button existed, so they are applied again.
    applyPlaceNames();
    connect(m_remove, &QAbstractButton::clicked, this, [this] {
      // Reads the callback at the click, so a later configuration takes effect without connecting
      // again.
      if (m_config.remove) m_config.remove();
    });
    m_remove->show();
  } else if (!m_config.remove && m_remove) {
    delete m_remove;
    m_remove = nullptr;
  }
  if (!m_handle) m_handle = new ImageWidthHandle(*this);
  m_handle->setVisible(handleShown());
  // The covers fill the whole block and may be newer, so the controls are lifted above them. The
  // handle goes last: at 100 % it overlaps the remove button by 13 pixels, and the handle gets the
  // mouse there while it is visible.
  if (m_remove) m_remove->raise();
  m_handle->raise();
  // Places new children and applies a changed zoom even when the block's size is the same. The
  // event is null, so the handler must not use it.
  resizeEvent(nullptr);
}

void ImageBlock::resizeEvent(QResizeEvent *) {
  const QRect all = rect();
  if (m_download) m_download->setGeometry(all);
  if (m_notice) m_notice->setGeometry(all);
  if (m_badge) m_badge->setGeometry(all);
  const double k = m_config.scale > 0 ? m_config.scale : 1;
  // Lengths are rounded one by one: 30 at a zoom of 1.25 is 37.5 and becomes 38.
  const auto px = [k](int length) { return int(std::lround(length * k)); };
  if (m_remove) {
    m_remove->setFixedSize(px(kImageRemoveSize), px(kImageRemoveSize));
    m_remove->move(width() - px(kImageRemoveInset) - px(kImageRemoveSize), px(kImageRemoveInset));
  }
  if (m_handle) m_handle->setGeometry(width() - px(kImageHandleWidth), 0, px(kImageHandleWidth), height());
}

void ImageBlock::enterEvent(QEnterEvent *) {
  m_hovered = true;
  if (m_handle) m_handle->setVisible(handleShown());
}

void ImageBlock::leaveEvent(QEvent *) {
  m_hovered = false;
  if (m_handle) m_handle->setVisible(handleShown());
}

void ImageBlock::tap() {
  if (m_config.select) m_config.select();
  // Selection comes first. The picture passed on is null if none has loaded yet.
  if (m_config.open) m_config.open(m_picture);
}

void ImageBlock::contextMenuEvent(QContextMenuEvent *event) {
  event->accept();
  requestMenu(event->globalPos());
}

void ImageBlock::requestMenu(QPoint globalPosition) {
  if (m_config.select) m_config.select();
  QPointer<ImageBlock> self(this);
  // One frame later, so that the menu sees the new selection; not when the block went away.
  QTimer::singleShot(0, this, [self, globalPosition] {
    ImageBlock *block = self.data();
    if (!block || !block->isVisible()) return;
    ImageLineMenuConfig menu;
    menu.widthFraction = block->m_config.attachment.image() ? block->m_config.attachment.image()->widthFactor : 1;
    menu.resizable = block->m_config.resizable && bool(block->m_config.setWidthFactor);
    // Keeps the picture as it was when the menu was built; a QImage copy shares its pixels, so
    // this is cheap.
    QImage shown = block->m_picture;
    menu.open = [self, shown] {
      if (ImageBlock *b = self.data(); b && b->m_config.open) b->m_config.open(shown);
    };
    // These callbacks are copied, so the menu's actions do not reach back into the block for them.
    menu.copy = block->m_config.copy;
    if (menu.resizable) menu.resize = block->m_config.setWidthFactor;
    menu.afterResize = block->m_config.commitWidth;
    menu.moveUp = block->m_config.moveUp;
    menu.moveDown = block->m_config.moveDown;
    menu.remove = block->m_config.remove;
    showImageMenu(block, globalPosition, std::move(menu));
  });
}

void ImageBlock::handlePressed() { m_dragging = true; }

void ImageBlock::handleMoved(double dx) {
  if (!m_config.setWidthFactor) return;
  const std::optional<double> factor = imageHandleFactor(m_config.size.width, dx, m_config.availableWidth);
  // No factor means that this step leaves the width as it is.
  if (factor) m_config.setWidthFactor(*factor);
}

void ImageBlock::handleReleased() {
  if (!m_dragging) return;
  // Cleared before the handle's visibility is worked out, so that it hides if the pointer has
  // left. The width is committed once per drag, after all its steps.
  m_dragging = false;
  if (m_handle) m_handle->setVisible(handleShown());
  if (m_config.commitWidth) m_config.commitWidth();
}

void ImageBlock::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const double radius = cornerRadius();
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), radius, radius);
  // Stays visible beside a picture that does not fill the block, and while nothing has loaded.
  p.fillPath(clip, theme.surface.toQColor());
  if (!m_picture.isNull() && m_load == Load::shown) {
    const std::optional<double> sigma = blurSigma();
    const QImage *shown = &m_picture;
    if (sigma) {
      // Progress changes the blur in small steps, and blurring is costly: a copy made at 6.0 still
      // serves 5.8, but 5.7 makes a new one.
      if (m_blurred.isNull() || std::abs(m_blurredSigma - *sigma) > 0.25) {
        // The blur is meant in widget pixels but runs on the picture's own: a sigma of 4 on a
        // picture 1200 wide, shown at 300, becomes 16.
        m_blurred = blurredImageCopy(m_picture, *sigma * m_picture.width() / std::max(1, width()));
        m_blurredSigma = *sigma;
      }
      shown = &m_blurred;
    }
    QSizeF size = shown->size();
    // In a grid the picture fills the tile and the clip cuts the rest: 400 by 200 in a 100 by 100
    // tile becomes 200 by 100 at x = -50. Outside a grid it fits whole, as 100 by 50 at y = 25.
    size.scale(QSizeF(this->size()), m_config.size.inGrid ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    p.save();
    p.setClipPath(clip);
    p.drawImage(target, *shown);
    p.restore();
  }
  p.setBrush(Qt::NoBrush);
  // One device pixel wide: 0.5 at a ratio of 2.
  p.setPen(QPen(theme.border.toQColor(), 1.0 / devicePixelRatioF()));
  p.drawPath(clip);
  if (m_config.selected) {
    p.setPen(QPen(theme.accent.toQColor(), 2));
    // One pixel in, half the pen's width, so that the whole ring stays inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
  }
}

}  // namespace tuvo
