/*
 * Works out how a note's attachments are laid out and described, from values passed in and without
 * keeping state. planMediaTiles is the centre: for each attachment it combines the key, the
 * possible line moves and the tile size into one plan, computing in unscaled units and applying
 * the scale last. The line helpers find an attachment through its mark at its offset in the text,
 * so offsets and text must belong together. The remaining functions turn upload and download state
 * into blur, percentages and sentences.
 */
#include "editor/note/media_tiles.h"

#include "core/text/attachment_char.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace tuvo {

namespace {

// Start and end (before its "\n") of the line holding `offset`.
std::pair<qsizetype, qsizetype> mediaLineBounds(QStringView text, qsizetype offset) {
  // On the first line lastIndexOf gives -1, so the start becomes 0. In "ab\ncd", offset 2 gives 0
  // and 2, and offset 3 gives 3 and 5.
  const qsizetype start = offset <= 0 ? 0 : text.left(offset).lastIndexOf(u'\n') + 1;
  qsizetype end = text.indexOf(u'\n', offset);
  if (end < 0) end = text.size();
  return {start, end};
}

double mediaAspect(qint64 width, qint64 height, double fallback) {
  if (width < 1 || height < 1) return fallback;
  return double(width) / double(height);
}

}  // namespace

// A single tile keeps its aspect ratio. Several on one line become equal 4:3 cells, for which
// aspect, maxHeight and widthFactor play no part.
MediaTileSize mediaTileSize(int count, double aspect, double width, double maxHeight, double widthFactor) {
  width = std::max(1.0, std::isfinite(width) ? width : 1.0);
  // Written as a negated comparison so that NaN is caught as well as zero and negative values.
  if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 1;
  if (count > 1) {
    // Four tiles form two rows of two; three, or five and more, use three columns. The gaps
    // between columns are taken off before dividing.
    const int columns = count == 2 || count == 4 ? 2 : 3;
    const double tile = std::max(1.0, (width - (columns - 1) * kMediaGridGap) / columns);
    return {tile, std::max(1.0, tile * 3 / 4), true};
  }
  const double factor = widthFactorRule(widthFactor);
  double w = width * factor;
  const double natural = w / aspect;
  double h = natural;
  // Narrows the tile along with its height so that the ratio holds: w 400 at aspect 0.5 would be
  // 800 high, and a maxHeight of 300 makes it 150 by 300. A maxHeight of zero or less means no
  // cap.
  if (maxHeight > 0 && maxHeight < natural) {
    w = std::min(w, aspect * maxHeight);
    h = maxHeight;
  }
  return {w, std::max(1.0, h), false};
}

namespace {

// Answers false for an offset outside the text or not on a mark, before any neighbour is read.
bool aloneOnItsLine(QStringView text, qsizetype offset) {
  if (offset < 0 || offset >= text.size() || text[offset] != kAttachmentChar) return false;
  if (offset > 0 && text[offset - 1] != u'\n') return false;
  return offset + 1 >= text.size() || text[offset + 1] == u'\n';
}

}  // namespace

std::optional<qsizetype> attachmentLineIndex(QStringView text, qsizetype offset) {
  if (!aloneOnItsLine(text, offset)) return std::nullopt;
  return text.left(offset).count(u'\n');
}

// A closing break does not open another line: "a\nb" and "a\nb\n" both count 2, and an empty text
// counts 0.
qsizetype mediaLineCount(QStringView text) {
  const qsizetype breaks = text.count(u'\n');
  return breaks + (!text.isEmpty() && !text.endsWith(u'\n') ? 1 : 0);
}

namespace {

// What the line moves of every attachment need of the text, read once for all of them.
struct MediaLines {
  explicit MediaLines(QStringView text) : count(mediaLineCount(text)) {
    // Collected in ascending order, which the binary search in mediaLineMovesIn relies on.
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1)) breaks.append(at);
    const qsizetype firstEnd = breaks.isEmpty() ? text.size() : breaks.first();
    bool firstIsMedia = firstEnd > 0;
    for (qsizetype i = 0; i < firstEnd && firstIsMedia; ++i) firstIsMedia = text[i] == kAttachmentChar;
    // A first line with anything but marks in it keeps its place, so nothing may move above it.
    // mediaDropTarget applies the same rule to drags.
    top = firstIsMedia ? 0 : 1;
  }
  QList<qsizetype> breaks;
  qsizetype count = 0;
  qsizetype top = 1;
};

std::optional<MediaLineMoves> mediaLineMovesIn(QStringView text, qsizetype offset, bool editable,
                                               const MediaLines &lines) {
  if (!editable || !aloneOnItsLine(text, offset)) return std::nullopt;
  // The number of breaks before the offset is the line's index, the same answer as
  // attachmentLineIndex without counting through the text for each attachment.
  const qsizetype line = std::lower_bound(lines.breaks.cbegin(), lines.breaks.cend(), offset) - lines.breaks.cbegin();
  return MediaLineMoves{line, line > lines.top, lines.count >= line + 2};
}

}  // namespace

std::optional<MediaLineMoves> mediaLineMoves(QStringView text, qsizetype offset, bool editable) {
  if (!editable) return std::nullopt;
  return mediaLineMovesIn(text, offset, editable, MediaLines(text));
}

QString mediaTileKey(const Attachment &a) {
  const QString at = QStringLiteral("-") + QString::number(a.offset());
  switch (a.kind()) {
    case AttachmentKind::image:
      return QStringLiteral("note-image-") + a.hash() + at;
    case AttachmentKind::video:
      // Left without the offset, so the key stays the same while edits move the mark. The other
      // keys include it, which keeps two attachments with the same hash apart.
      if (a.hash().startsWith(QStringLiteral("shrinking-"))) return QStringLiteral("note-video-shrink-") + a.hash();
      return QStringLiteral("note-video-") + a.hash() + at;
    case AttachmentKind::file:
      return QStringLiteral("note-file-") + a.hash() + at;
    case AttachmentKind::voice:
      return QStringLiteral("note-voice-") + a.hash() + at;
    case AttachmentKind::unknown:
      break;
  }
  return QStringLiteral("note-newer-") + a.hash() + at;
}

QList<MediaTilePlan> planMediaTiles(const MediaTileInputs &in) {
  QList<MediaTilePlan> out;
  if (in.attachments.isEmpty()) return out;
  const double s = in.scale > 0 && std::isfinite(in.scale) ? in.scale : 1;
  const double available = in.availableHeight;
  // Limits are divided by the scale here and the results multiplied by it at the end. With 1000
  // available and a scale of 2, the cap is 300 here and 600 once scaled.
  const double h = (std::isfinite(available) && available > 0 ? available * 0.6 : kDefaultMediaMaxHeight) / s;
  const double a = std::max(0.0, in.columnWidth) / s;
  const qsizetype leading = in.editable ? in.leadingMedia : 0;
  const double room = std::max(0.0, in.titleRoom) / s;
  const QStringView text(in.text);
  const markdown::EditorSelection &sel = in.selection;
  const bool ranged = sel.isValid() && !sel.isCollapsed();

  // Attachments per line, for image grids: one pass over sorted offsets.
  QList<qsizetype> offsets;
  offsets.reserve(in.attachments.size());
  for (const Attachment &att : in.attachments) offsets.append(att.offset());
  std::sort(offsets.begin(), offsets.end());
  const auto countOnLine = [&](qsizetype offset) {
    // Keeps the line lookup inside the text even when an offset lies beyond it.
    const qsizetype clamped = std::clamp<qsizetype>(offset, 0, text.size());
    const auto [start, end] = mediaLineBounds(text, clamped);
    // Counts attachments of every kind on the line, so an image beside a video is sized as a grid
    // tile too.
    const auto lo = std::lower_bound(offsets.cbegin(), offsets.cend(), start);
    const auto hi = std::upper_bound(offsets.cbegin(), offsets.cend(), end);
    return int(hi - lo);
  };

  // A read-only note skips the scan; mediaLineMovesIn answers none before it would use these
  // lines.
  const MediaLines lines(in.editable ? text : QStringView());
  out.reserve(in.attachments.size());
  for (const Attachment &att : in.attachments) {
    MediaTilePlan p;
    p.offset = att.offset();
    p.key = mediaTileKey(att);
    p.moves = mediaLineMovesIn(text, att.offset(), in.editable, lines);
    double width = a;
    // The values an unknown kind ends up with: full column width and the fallback height.
    double height = kOtherTileHeight;
    switch (att.kind()) {
      case AttachmentKind::voice:
        p.kind = MediaTileKind::voice;
        height = kVoiceTileHeight;
        break;
      case AttachmentKind::file:
        p.kind = MediaTileKind::file;
        height = kFileTileHeight;
        p.uploadState = !att.attachmentId();
        break;
      case AttachmentKind::video: {
        const VideoAttachment &v = *att.video();
        p.kind = att.hash().startsWith(QStringLiteral("shrinking-")) ? MediaTileKind::shrinkingVideo
                                                                      : MediaTileKind::video;
        p.size = mediaTileSize(1, mediaAspect(v.width, v.height, 16.0 / 9.0), a, h, v.widthFactor);
        width = p.size.width;
        height = p.size.height + kMediaTileMargin;
        // A video still shrinking never shows an upload state, even though it has no attachment
        // id.
        p.uploadState = p.kind == MediaTileKind::video && !att.attachmentId();
        break;
      }
      case AttachmentKind::image: {
        const ImageAttachment &img = *att.image();
        p.kind = MediaTileKind::image;
        const int n = countOnLine(att.offset());
        p.size = mediaTileSize(n, mediaAspect(img.width, img.height, 1), a, h, img.widthFactor);
        width = p.size.width;
        height = p.size.height + kMediaTileMargin;
        // Only an image without neighbours on its line can be resized, since grid cells ignore
        // widthFactor.
        p.resizable = in.editable && n < 2;
        // The selection is half open: one that ends exactly at the mark does not select the image,
        // and a bare caret never does.
        p.selected = ranged && sel.start() <= att.offset() && att.offset() < sel.end();
        p.uploadState = !img.preparing && !img.src && imageNeedsUpload(att);
        break;
      }
      case AttachmentKind::unknown:
        p.kind = MediaTileKind::other;
        break;
    }
    // Tiles within the leading media grow by the title's room; only the one at offset 0 also takes
    // the title tap. In a read-only note leading is 0, so this is skipped.
    if (att.offset() < leading) {
      p.titleRoom = room;
      p.titleTap = att.offset() == 0;
      height += room;
    }
    p.scale = s;
    p.width = width * s;
    p.height = height * s;
    p.titleRoom *= s;
    p.size.width *= s;
    p.size.height *= s;
    out.append(std::move(p));
  }
  return out;
}

double imageCornerRadius(bool inGrid) { return inGrid ? 8 : 10; }

bool imageShowsThumbnail(const Attachment &a, bool inGrid) {
  const ImageAttachment *img = a.image();
  if (!img || !inGrid || !img->thumbHash) return false;
  // Once the image has an attachment id but its thumbnail has no id of its own, the thumbnail is
  // not used. Before the image has an id, the thumbnail is.
  return !(a.attachmentId() && !img->thumbId);
}

bool imageNeedsUpload(const Attachment &a) {
  const ImageAttachment *img = a.image();
  if (!img || img->src) return false;
  // An image that already has its id still needs uploading while its thumbnail lacks one.
  return !a.attachmentId() || (img->thumbHash && !img->thumbId);
}

std::optional<double> imageBlurSigma(bool preparing, bool uploadBadge, std::optional<double> progress) {
  double sigma = 0;
  if (preparing) {
    sigma = 12;
  } else if (uploadBadge) {
    // Unknown progress counts as 0 and gives the full 10; half way gives 5. From about 99.5% the
    // blur falls under the cutoff below and none is returned.
    const double p = progress && std::isfinite(*progress) ? std::clamp(*progress, 0.0, 1.0) : 0.0;
    sigma = 10 * (1 - p);
  }
  if (sigma > 0.05) return sigma;
  return std::nullopt;
}

std::optional<double> imageHandleFactor(double tileWidth, double dx, double availableWidth) {
  if (!(availableWidth > 0) || !std::isfinite(availableWidth) || !std::isfinite(dx)) return std::nullopt;
  // A 300 wide tile dragged by -50 in 500 gives 0.5. The result stays between a quarter and the
  // full width.
  const double raw = (tileWidth + dx) / availableWidth;
  return std::clamp(std::isfinite(raw) ? raw : 1.0, 0.25, 1.0);
}

int uploadPercent(double progress) {
  const double p = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
  // Rounds to the nearest, so 0.996 already reads as 100.
  return int(std::round(p * 100));
}

QString uploadBadgeText(bool preparing, std::optional<double> progress) {
  if (preparing) return QStringLiteral("Preparing\u2026");
  if (!progress) return QStringLiteral("Waiting to upload\u2026");
  return QStringLiteral("Uploading %1%").arg(uploadPercent(*progress));
}

// Empty for an invalid address and for one without a host; the texts below then leave the host
// out.
QString downloadHost(const QString &address) {
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid()) return {};
  return url.host();
}

bool downloadCanOpen(const QString &address, bool compact) {
  if (compact) return false;
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return false;
  // Only web addresses qualify, so any other scheme answers false even with a host.
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

QString downloadFailureText(const QString &address) {
  const QString host = downloadHost(address);
  if (host.isEmpty()) return QStringLiteral("Couldn't load image");
  return QStringLiteral("Couldn't load image from ") + host;
}

QString downloadingText(const QString &address) {
  const QString host = downloadHost(address);
  if (host.isEmpty()) return QStringLiteral("Downloading\u2026");
  return QStringLiteral("Downloading from ") + host + QStringLiteral("\u2026");
}

}  // namespace tuvo
