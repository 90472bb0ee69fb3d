/*
 * Shows one captured photo or video full-page and lets the person take it again or accept it.
 * CaptureReview stacks a title row, the capture, an optional note and two buttons, and forwards
 * clicks to the callbacks in its inputs. PhotoReview reads and decodes its file once in the
 * constructor, and painting works from the stored picture alone. VideoReview asks the camera
 * module for a player and tracks only whether that failed. Both draw the same centred icon when
 * there is nothing to show.
 */
#include "attachments/views/camera/capture_review.h"

#include "attachments/images/image_decoding.h"
#include "attachments/views/camera/camera_pieces.h"
#include "attachments/views/camera/multimedia/camera_module.h"
#include "attachments/views/camera/system_camera.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/scaled_style_sheet.h"
#include "kit/views/glyph_icon.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// The stand-in for a capture that cannot be shown: 48 across at 100 %, in the middle.
void paintMissingCapture(QPainter &p, const IconGlyph &glyph, const QSize &area) {
  // The side follows the interface scale, so the centre is worked out from it: at 100 % in an area
  // of 400 by 300, the icon starts at (176, 126).
  const double side = interfaceScale().length(48);
  paintGlyph(p, glyph, QRectF((area.width() - side) / 2, (area.height() - side) / 2, side, side),
             QColor(255, 255, 255, 179));
}

}  // namespace

PhotoReview::PhotoReview(QString file, QWidget *parent) : QWidget(parent) {
  setObjectName(u"camera-photo-review"_s);
  QFile f(file);
  // A file that cannot be opened or is over the limit leaves m_picture null, which decoded() and
  // paintEvent() both read as failure. The size is checked before reading, so an oversized file is
  // not loaded into memory.
  if (f.open(QIODevice::ReadOnly) && f.size() <= kMaxImageInputBytes) {
    const QByteArray bytes = f.readAll();
    // Decoded to fit the window in device pixels, never enlarged.
    const QWidget *window = parent ? parent->window() : nullptr;
    // The parent's window is measured because this widget has not been laid out yet. Without a
    // parent the box is 1920 by 1080 at a ratio of 1.
    const double ratio = window ? window->devicePixelRatioF() : 1.0;
    // A window of 1280 by 800 at a ratio of 1.5 gives a box of 1920 by 1200. Rounding up avoids
    // falling a pixel short at fractional ratios.
    const QSize box(int(std::ceil((window ? window->width() : 1920) * ratio)),
                    int(std::ceil((window ? window->height() : 1080) * ratio)));
    // Stays empty when the header cannot be read; the decoder is then called without a target
    // size.
    std::optional<QSize> target;
    if (const auto header = readImageHeaderInfo(bytes)) {
      QSize fitted = header->size;
      // With a box of 1920 by 1200, a photo of 4000 by 3000 becomes 1600 by 1200, and one of 800
      // by 600 keeps its size.
      if (fitted.width() > box.width() || fitted.height() > box.height()) fitted.scale(box, Qt::KeepAspectRatio);
      // A very thin picture can round down to nothing: 10000 by 1 in a box 1920 wide gives a
      // height of 0, which is raised to 1.
      target = fitted.expandedTo(QSize(1, 1));
    }
    if (auto image = decodeForDisplay(bytes, target)) m_picture = *image;
  }
}

void PhotoReview::paintEvent(QPaintEvent *) {
  QPainter p(this);
  if (m_picture.isNull()) {
    paintMissingCapture(p, iconImageOff(), size());
    return;
  }
  // The fit is worked out afresh at each paint, so a resize needs no second decode. A picture of
  // 1600 by 1200 in a widget of 800 by 800 is drawn 800 by 600, starting at (0, 100).
  QSizeF size = m_picture.size() / m_picture.devicePixelRatio();
  size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), m_picture);
}

VideoReview::VideoReview(QString file, QWidget *parent) : QWidget(parent), m_file(std::move(file)) {
  setObjectName(u"camera-video-review"_s);
  // The module may call this before player() returns, while m_player is still null, so it must not
  // use the player.
  const auto failed = [this] {
    m_failed = true;
    update();
  };
  const CameraModule *module = cameraModule();
  m_player = module ? module->player(m_file, this, failed) : nullptr;
  if (!m_player) m_failed = true;
}

// The player is a child of this widget and is deleted by the base class destructor, after m_failed
// and m_file are gone. A late notice from it must not reach the callback by then.
VideoReview::~VideoReview() {
  // Stop listening before the player goes.
  if (m_player) m_player->disconnect(this);
}

void VideoReview::paintEvent(QPaintEvent *) {
  if (!m_failed) return;
  QPainter p(this);
  paintMissingCapture(p, iconVideo(), size());
}

CaptureReview::CaptureReview(CaptureReviewInputs inputs, QWidget *parent) : QWidget(parent) {
  setObjectName(u"camera-review"_s);
  auto *column = new QVBoxLayout(this);
  setScaledMargins(*column, 12, 4, 12, 16);
  setScaledSpacing(*column, 12);

  auto *top = new QHBoxLayout;
  auto *close = new CameraTopButton(this);
  close->setObjectName(u"camera-close"_s);
  close->set(u"Close camera"_s, iconClose(), inputs.close, false);
  m_title = new QLabel(inputs.isVideo ? u"Review video"_s : u"Review photo"_s, this);
  setScaledStyleSheet(*m_title, u"color:white;font-size:16px"_s);
  m_title->setAlignment(Qt::AlignCenter);
  top->addWidget(close);
  top->addWidget(m_title, 1);
  addScaledSpacing(*top, 40);
  column->addLayout(top);

  if (inputs.isVideo) m_capture = new VideoReview(inputs.file, this);
  else m_capture = new PhotoReview(inputs.file, this);
  // The stretch of 1 gives the capture the height that the title, note and buttons leave over.
  column->addWidget(m_capture, 1);

  if (inputs.note) {
    auto *noteRow = new QWidget(this);
    noteRow->setObjectName(u"camera-review-note"_s);
    auto *row = new QHBoxLayout(noteRow);
    row->setContentsMargins(0, 0, 0, 0);
    // Aligned to the top so that the icon stays beside the first line when the note wraps.
    row->addWidget(new GlyphIcon(iconInfoCircle(), 18, QColor(255, 255, 255, 179), noteRow), 0, Qt::AlignTop);
    auto *note = new QLabel(*inputs.note, noteRow);
    note->setObjectName(u"camera-review-note-text"_s);
    note->setWordWrap(true);
    setScaledStyleSheet(*note, u"color:white;font-size:14px"_s);
    row->addWidget(note, 1);
    column->addWidget(noteRow);
  }

  auto *buttons = new QHBoxLayout;
  setScaledSpacing(*buttons, 14);
  auto *retake = new QPushButton(u"Retake"_s, this);
  retake->setObjectName(u"camera-retake"_s);
  setScaledFixedHeight(*retake, 52);
  // The radius of 26 is half the height of 52, which makes the ends of the button round.
  setScaledStyleSheet(
      *retake, u"QPushButton{color:white;background:transparent;border:1px solid white;border-radius:26px;font-size:14px}"_s);
  // The callback is copied out of the inputs, which end with the constructor. An empty one makes
  // the click do nothing.
  connect(retake, &QPushButton::clicked, this, [f = inputs.retake] {
    if (f) f();
  });
  auto *use = new QPushButton(inputs.isVideo ? u"Use video"_s : u"Use photo"_s, this);
  use->setObjectName(inputs.isVideo ? u"camera-use-video"_s : u"camera-use-photo"_s);
  setScaledFixedHeight(*use, 52);
  setScaledStyleSheet(*use, u"QPushButton{color:#111;background:#f2f2f2;border:none;border-radius:26px;font-size:14px}"
                            u"QPushButton:disabled{color:#777;background:#9a9a9a}"_s);
  use->setEnabled(inputs.useAllowed);
  connect(use, &QPushButton::clicked, this, [f = inputs.use] {
    if (f) f();
  });
  buttons->addWidget(retake, 1);
  buttons->addWidget(use, 1);
  column->addLayout(buttons);
}

QString CaptureReview::title() const { return m_title->text(); }

}  // namespace tuvo
