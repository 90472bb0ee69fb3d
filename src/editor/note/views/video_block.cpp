/*
 * Draws the tile of a video in a note, and the tile that stands in while a smaller copy is
 * awaited. VideoBlock looks its file up in a coroutine, which sets m_ready or m_unavailable; the
 * status text, cursor and glyph follow from those two, and a click looks the file up again and
 * opens it outside the app. Work that ends late checks a shared alive flag, and a lookup also its
 * generation number, before it touches the widget. Both tiles share paintVideoTile and paint
 * themselves by hand.
 */
#include "editor/note/views/video_block.h"

#include "voice/voice_player.h"
#include "editor/note/video_files.h"
#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/toast_view.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>

#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// The fixed dark palette's muted text, and its high-contrast form.
QColor videoMutedText(bool highContrast) { return highContrast ? QColor(0xd6, 0xd6, 0xd6) : QColor(0x9a, 0x9a, 0x9a); }

// Fills the rounded tile and strokes its edge, then leaves the clip set on the painter, so
// whatever the caller paints next is cut to the rounded corners.
void paintVideoTile(QPainter &p, const QRectF &r, bool inGrid, const QColor &border, double hairline) {
  const double radius = inGrid ? 8 : 10;
  QPainterPath tile;
  tile.addRoundedRect(r, radius, radius);
  p.fillPath(tile, Qt::black);
  p.setPen(QPen(border, hairline));
  p.drawPath(tile);
  p.setClipPath(tile);
}

// A round button of black at some opacity behind a white glyph.
class VideoRemoveButton final : public QAbstractButton {
public:
  VideoRemoveButton(QString tooltip, QWidget *parent) : QAbstractButton(parent) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(0.58 * 255)));
    p.drawEllipse(QRectF(rect()));
    // The glyph at 17 of the button's 30, as the button follows the note's zoom.
    const double g = width() * 17.0 / 30;
    const QRectF glyph(QPointF((width() - g) / 2.0, (height() - g) / 2.0), QSizeF(g, g));
    paintGlyph(p, iconClose(), glyph, Qt::white);
  }
};

// "Remove" on the waiting tile: an outlined white button, disabled without a removal.
class OutlinedRemoveButton final : public QAbstractButton {
public:
  explicit OutlinedRemoveButton(QWidget *parent) : QAbstractButton(parent) {
    setText(u"Remove"_s);
    setObjectName(u"video-shrink-remove"_s);
    setCursor(Qt::PointingHandCursor);
  }
  // Font and size must match those in paintEvent, or the measured width won't fit the drawn text.
  // 18 is left on each side: a text 50 wide gets the minimum of 96, one 80 wide gets 116.
  [[nodiscard]] QSize sizeHint() const override {
    QFont f = font();
    f.setPixelSize(15);
    f.setWeight(QFont::Medium);
    return {std::max(96, QFontMetrics(f).horizontalAdvance(text()) + 36), 40};
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.5);
    p.setPen(QPen(QColor(255, 255, 255, int(0.34 * 255)), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    QFont f = font();
    f.setPixelSize(15);
    f.setWeight(QFont::Medium);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text());
  }
};

}  // namespace

VideoBlock::VideoBlock(VideoBlockConfig config, QWidget *parent) : QWidget(parent), m_config(std::move(config)) {
  setObjectName(u"note-video-"_s + m_config.attachment.hash() + u'-' + QString::number(m_config.attachment.offset()));
  // m_config is already in place, so setConfig sees the same attachment and store and starts no
  // lookup; the constructor starts the first one itself below.
  setConfig(m_config);
  ++m_generation;
  (void)resolve();
}

// Suspended coroutines keep their own hold on the flag and read false from here on, so they return
// without using this.
VideoBlock::~VideoBlock() { *m_alive = false; }

void VideoBlock::setConfig(VideoBlockConfig config) {
  // Compared before m_config is overwritten. The offset is left out: a video that only moved
  // within the text keeps its state and isn't looked up again.
  const bool again = config.attachment.hash() != m_config.attachment.hash() || config.store != m_config.store;
  const bool newSource = config.uploadProgress != m_config.uploadProgress;
  m_config = std::move(config);
  if (newSource && m_config.uploadProgress) {
    // The listener may outlive the widget, so it holds the flag weakly and calls update only while
    // the flag exists and is true.
    const std::weak_ptr<bool> alive = m_alive;
    m_config.uploadProgress->listen([alive, this](const std::optional<double> &) {
      if (const std::shared_ptr<bool> live = alive.lock(); live && *live) update();
    });
  }
  const QString key = m_config.attachment.hash() + u'-' + QString::number(m_config.attachment.offset());
  if (m_config.remove && !m_remove) {
    m_remove = new VideoRemoveButton(u"Remove video"_s, this);
    connect(m_remove, &QAbstractButton::clicked, this, [this] {
      if (m_config.remove) m_config.remove();
    });
    m_remove->show();
  } else if (!m_config.remove && m_remove) {
    delete m_remove;
    m_remove = nullptr;
  }
  if (m_remove) m_remove->setObjectName(u"remove-video-"_s + key);
  // A new button or a new scale needs placing though the widget's size hasn't changed; the handler
  // ignores its event, so null will do.
  resizeEvent(nullptr);
  if (again) {
    m_ready = false;
    m_unavailable = false;
    ++m_generation;
    (void)resolve();
  }
  refresh();
}

QString VideoBlock::statusText() const {
  if (m_unavailable) return u"Video unavailable"_s;
  if (m_ready) return u"Opens in your video player"_s;
  return u"Loading video…"_s;
}

QString VideoBlock::durationText() const {
  const VideoAttachment *video = m_config.attachment.video();
  return videoDurationText((video ? video->durationMs : 0) * 1000);
}

void VideoBlock::refresh() {
  setCursor(m_ready ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setAccessibleName(u"Video, "_s + durationText());
  setAccessibleDescription(statusText());
  update();
}

// With no store it never suspends and the video is unavailable at once. The generation is copied
// before the wait, so that after it an older lookup can be told from the current one.
QCoro::Task<void> VideoBlock::resolve() {
  AttachmentStore *store = m_config.store;
  const quint64 generation = m_generation;
  const std::shared_ptr<bool> alive = m_alive;
  std::optional<QString> file;
  if (store) file = co_await resolveVideoFile(m_config.attachment, *store, m_config.fetch);
  // The flag comes first: once the widget is gone, m_generation can't be read.
  if (!*alive || generation != m_generation) co_return;
  m_ready = file.has_value();
  m_unavailable = !file;
  refresh();
}

QCoro::Task<void> VideoBlock::open() {
  if (!m_ready) co_return;
  AttachmentStore *store = m_config.store;
  const std::shared_ptr<bool> alive = m_alive;
  const QPointer<VideoBlock> self(this);
  std::optional<QString> file;
  // Looked up afresh, as resolve keeps only whether there was a file, not its path. No file, a
  // refusal and an exception all end in the same message.
  if (store) file = co_await resolveVideoFile(m_config.attachment, *store, m_config.fetch);
  if (!*alive || !self) co_return;
  bool opened = false;
  if (file) {
    try {
      opened = QDesktopServices::openUrl(QUrl::fromLocalFile(*file));
    } catch (const std::exception &) {
      opened = false;
    }
  }
  if (opened || !*alive) co_return;
  ToastConfig toast;
  toast.message = u"Could not open the video"_s;
  toast.icon = iconWarning();
  toast.error = true;
  showToast(this, toast);
}

void VideoBlock::resizeEvent(QResizeEvent *) {
  const double k = scale();
  const int inset = int(std::lround(6 * k));
  const int side = int(std::lround(30 * k));
  if (m_remove) m_remove->setGeometry(width() - inset - side, inset, side, side);
}

double VideoBlock::scale() const {
  // Zero, negative, infinite and NaN scales count as 1; a NaN fails the first comparison.
  return m_config.scale > 0 && std::isfinite(m_config.scale) ? m_config.scale : 1;
}

void VideoBlock::mousePressEvent(QMouseEvent *event) {
  if (m_config.framed || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  m_pressed = true;
  event->accept();
}

// Opens on a left release inside the tile that follows an accepted press. The press is cleared on
// any release, so one dragged out of the tile opens nothing and leaves nothing behind.
void VideoBlock::mouseReleaseEvent(QMouseEvent *event) {
  // The release of a press passed on to the tile frame goes on too: the frame's tap opens.
  if (!std::exchange(m_pressed, false) || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  if (rect().contains(event->position().toPoint())) (void)open();
}

void VideoBlock::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // One device pixel: 0.5 at a ratio of 2. The rectangle moves in by half of it so the whole
  // stroke stays inside.
  const double hairline = 1.0 / std::max(1.0, devicePixelRatioF());
  paintVideoTile(p, QRectF(rect()).adjusted(hairline / 2, hairline / 2, -hairline / 2, -hairline / 2),
                 m_config.size.inGrid, theme.border.toQColor(), hairline);
  const QColor muted = videoMutedText(theme.isHighContrast);
  const double k = scale();
  QFont small = font();
  small.setPixelSize(std::max(1, int(std::lround(12 * k))));
  const QFontMetrics fm(small);
  const double glyph = 26 * k;
  // Glyph, gap and text are centred as one block: at scale 1 with text 15 high it is 26 + 7 + 15 =
  // 48, so a tile 180 high starts it at 66.
  const double blockHeight = glyph + 7 * k + fm.height();
  const double top = (height() - blockHeight) / 2;
  paintGlyph(p, m_ready ? iconPlay() : iconVideo(), QRectF((width() - glyph) / 2.0, top, glyph, glyph), muted);
  p.setFont(small);
  p.setPen(muted);
  p.drawText(QRectF(0, top + glyph + 7 * k, width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop, statusText());
  // The duration badge, with the upload pie while the video waits for its first upload.
  const QFont figures = small;
  p.setFont(figures);
  const QString duration = durationText();
  const QFontMetrics ff(figures);
  const bool pie = m_config.uploadProgress && !m_config.attachment.attachmentId();
  const double pieSize = 12 * k;
  const double contentWidth = ff.horizontalAdvance(duration) + (pie ? pieSize + 6 * k : 0);
  const double badgeHeight = ff.height() + 8 * k;
  const QRectF badge(8 * k, height() - 8 * k - badgeHeight, contentWidth + 16 * k, badgeHeight);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, int(0.62 * 255)));
  p.drawRoundedRect(badge, badgeHeight / 2, badgeHeight / 2);
  double x = badge.left() + 8 * k;
  if (pie) {
    const QRectF circle(x, badge.center().y() - pieSize / 2, pieSize, pieSize);
    p.setBrush(QColor(255, 255, 255, int(0.7 * 255)));
    p.drawEllipse(circle);
    const double progress = std::clamp(m_config.uploadProgress->value().value_or(0.0), 0.0, 1.0);
    p.setBrush(Qt::white);
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: 90 * 16 starts
    // at the top, and the minus sign runs clockwise, so 0.25 gives -1440, a quarter turn.
    p.drawPie(circle, 90 * 16, -int(progress * 360 * 16));
    x += pieSize + 6 * k;
  }
  p.setPen(Qt::white);
  p.drawText(QRectF(x, badge.top(), contentWidth, badge.height()), Qt::AlignLeft | Qt::AlignVCenter, duration);
}

VideoCopyWaitingTile::VideoCopyWaitingTile(MediaTileSize size, std::function<void()> remove, QWidget *parent)
    : QWidget(parent), m_size(size) {
  m_remove = new OutlinedRemoveButton(this);
  connect(m_remove, &QAbstractButton::clicked, this, [this] {
    if (m_onRemove) m_onRemove();
  });
  // Needs m_remove to exist, since setRemove also enables or disables the button.
  setRemove(std::move(remove));
}

QString VideoCopyWaitingTile::title() { return u"Waiting for a smaller copy"_s; }

QString VideoCopyWaitingTile::body() {
  return u"The phone this video was added from makes the copy while Tuvo Notes is open there. If it closed before "
         u"the copy was done, remove this and add the video again."_s;
}

void VideoCopyWaitingTile::setRemove(std::function<void()> remove) {
  m_onRemove = std::move(remove);
  m_remove->setEnabled(bool(m_onRemove));
}

namespace {

struct WaitingLayout {
  QFont titleFont;
  QFont bodyFont;
  double available = 0;
  double titleHeight = 0;
  double bodyHeight = 0;
  double scale = 1;
  double top = 0;
  QRectF button;
};

// Used for placing the button and for painting, so the two agree. Heights are measured unscaled,
// while top and button are in the tile's own coordinates with the scale applied.
WaitingLayout waitingLayout(const QWidget &tile, QSize button) {
  WaitingLayout l;
  l.available = std::max(0.0, double(tile.width()) - 36);
  l.titleFont = tile.font();
  l.titleFont.setPixelSize(16);
  l.titleFont.setWeight(QFont::DemiBold);
  l.bodyFont = tile.font();
  l.bodyFont.setPixelSize(13);
  l.titleHeight = std::max(21.0, QFontMetricsF(l.titleFont)
                                     .boundingRect(QRectF(0, 0, l.available, 10000),
                                                   Qt::AlignHCenter | Qt::TextWordWrap, VideoCopyWaitingTile::title())
                                     .height());
  l.bodyHeight = QFontMetricsF(l.bodyFont)
                     .boundingRect(QRectF(0, 0, l.available, 10000), Qt::AlignHCenter | Qt::TextWordWrap,
                                   VideoCopyWaitingTile::body())
                     .height();
  const double content = l.titleHeight + 8 + l.bodyHeight + 18 + button.height();
  const double room = std::max(1.0, double(tile.height()) - 24);
  // Taller than the tile: the whole block is scaled down to fit.
  l.scale = content > room ? room / content : 1.0;
  // A content of 220 in a tile 200 high has room 176: the scale is 0.8 and the block starts at 12.
  // Shorter content keeps scale 1 and is centred.
  l.top = 12 + std::max(0.0, (room - content * l.scale) / 2);
  const double buttonTop = l.top + (l.titleHeight + 8 + l.bodyHeight + 18) * l.scale;
  l.button = QRectF(QPointF(tile.width() / 2.0 - button.width() * l.scale / 2, buttonTop), QSizeF(button) * l.scale);
  return l;
}

}  // namespace

void VideoCopyWaitingTile::resizeEvent(QResizeEvent *) {
  m_remove->setGeometry(waitingLayout(*this, m_remove->sizeHint()).button.toAlignedRect());
}

void VideoCopyWaitingTile::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double hairline = 1.0 / std::max(1.0, devicePixelRatioF());
  paintVideoTile(p, QRectF(rect()).adjusted(hairline / 2, hairline / 2, -hairline / 2, -hairline / 2), m_size.inGrid,
                 theme.border.toQColor(), hairline);
  // Covers the whole rectangle, yet the corners stay round because the clip from paintVideoTile
  // still holds.
  p.fillRect(rect(), QColor(0x10, 0x10, 0x10, int(0.62 * 255)));
  const WaitingLayout l = waitingLayout(*this, m_remove->sizeHint());
  // The origin moves to the top middle of the block, so scaling shrinks the text towards the same
  // centre line that waitingLayout uses for the button.
  p.translate(width() / 2.0, l.top);
  p.scale(l.scale, l.scale);
  p.setFont(l.titleFont);
  p.setPen(Qt::white);
  p.drawText(QRectF(-l.available / 2, 0, l.available, l.titleHeight), Qt::AlignHCenter | Qt::TextWordWrap, title());
  p.setFont(l.bodyFont);
  p.setPen(QColor(255, 255, 255, int(0.72 * 255)));
  p.drawText(QRectF(-l.available / 2, l.titleHeight + 8, l.available, l.bodyHeight),
             Qt::AlignHCenter | Qt::TextWordWrap, body());
}

}  // namespace tuvo
