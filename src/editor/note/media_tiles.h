#pragma once

// Where and how large each attachment of a note is drawn in the text: one tile per U+FFFC,
// images sharing a line as a grid, room for a title above media that opens the note.

#include "attachments/attachment.h"
#include "editor/markdown/editing/editor_text_value.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tuvo {

// The size of one image or video tile, in unscaled pixels.
struct MediaTileSize {
  double width = 1;
  double height = 1;
  bool inGrid = false;
  friend bool operator==(const MediaTileSize &, const MediaTileSize &) = default;
};

inline constexpr double kMediaGridGap = 8;
inline constexpr double kMediaTileMargin = 8;  // 4 above and 4 below an image or video
inline constexpr double kVoiceTileHeight = 68;
inline constexpr double kFileTileHeight = 56;
inline constexpr double kOtherTileHeight = 40;
inline constexpr double kDefaultMediaMaxHeight = 420;

// `count` tiles on one line make a grid; a single tile keeps its aspect within `width` ×
// `widthFactor` and `maxHeight` (none when not above 0).
[[nodiscard]] MediaTileSize mediaTileSize(int count, double aspect, double width, double maxHeight,
                                          double widthFactor);

// The line of the attachment at `offset` when it stands alone on that line.
[[nodiscard]] std::optional<qsizetype> attachmentLineIndex(QStringView text, qsizetype offset);

// Lines counted as the editor counts them: a last line without "\n" counts.
[[nodiscard]] qsizetype mediaLineCount(QStringView text);

// Which moves a media line offers: only in editable notes, for an attachment alone on its
// line. Moving up puts line `line` before `line − 1`, down before `line + 2`.
struct MediaLineMoves {
  qsizetype line = 0;
  bool up = false;
  bool down = false;
  friend bool operator==(const MediaLineMoves &, const MediaLineMoves &) = default;
};
[[nodiscard]] std::optional<MediaLineMoves> mediaLineMoves(QStringView text, qsizetype offset, bool editable);

enum class MediaTileKind { image, video, shrinkingVideo, file, voice, other };

// One entry of the tile map: what the text field reserves at the attachment's character
// and what its view is given.
struct MediaTilePlan {
  qsizetype offset = 0;
  QString key;
  MediaTileKind kind = MediaTileKind::other;
  MediaTileSize size;      // the tile itself, scaled (image and video)
  double width = 0;        // the entry, scaled
  double height = 0;       // the entry, scaled, with the title room
  double titleRoom = 0;    // scaled room above the tile; 0 for none
  double scale = 1;        // the note text's zoom: the tile's own view is laid out at it
  bool titleTap = false;   // the room is the "Add a title" button
  bool resizable = false;  // image: editable and alone on its line
  bool selected = false;
  bool uploadState = false;  // the upload state is looked up for it
  std::optional<MediaLineMoves> moves;
  friend bool operator==(const MediaTilePlan &, const MediaTilePlan &) = default;
};

struct MediaTileInputs {
  QString text;
  QList<Attachment> attachments;
  markdown::EditorSelection selection;
  bool editable = true;
  double columnWidth = 0;
  double availableHeight = 0;  // not finite or not above 0: the default maximum height
  double scale = 1;
  double titleRoom = 0;        // the placeholder title's height when the note starts with media
  qsizetype leadingMedia = 0;  // length of the attachment-only first line
};

// One plan per attachment, in the attachments' order; empty without attachments.
[[nodiscard]] QList<MediaTilePlan> planMediaTiles(const MediaTileInputs &in);

[[nodiscard]] QString mediaTileKey(const Attachment &attachment);

// --- image block ---

[[nodiscard]] double imageCornerRadius(bool inGrid);
// A gallery tile shows the thumbnail unless there is none or it is not synced while the image is.
[[nodiscard]] bool imageShowsThumbnail(const Attachment &image, bool inGrid);
// Still to be uploaded: no linked address, and no attachment id or a thumbnail without one.
[[nodiscard]] bool imageNeedsUpload(const Attachment &image);
// Blur while preparing (12) or uploading (10 × what is left); none at or below 0.05.
[[nodiscard]] std::optional<double> imageBlurSigma(bool preparing, bool uploadBadge, std::optional<double> progress);
// The width factor a handle drag of `dx` from a tile `tileWidth` wide asks for.
[[nodiscard]] std::optional<double> imageHandleFactor(double tileWidth, double dx, double availableWidth);

// --- transfer badges ---

[[nodiscard]] QString uploadBadgeText(bool preparing, std::optional<double> progress);
[[nodiscard]] int uploadPercent(double progress);
// The host of a linked image's address; empty when it does not parse.
[[nodiscard]] QString downloadHost(const QString &address);
[[nodiscard]] bool downloadCanOpen(const QString &address, bool compact);
[[nodiscard]] QString downloadFailureText(const QString &address);
[[nodiscard]] QString downloadingText(const QString &address);
inline constexpr double kCompactTileHeight = 120;

}  // namespace tuvo
