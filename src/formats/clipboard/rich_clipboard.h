#pragma once

// A copied stretch of a note with its images and attachments, in the three flavours the
// clipboard carries: plain text with placeholders, HTML with the images inline behind a
// marker comment, and a private JSON flavour with everything. The readers accept a payload
// only as a whole.
#include "attachments/attachment.h"
#include "model/format_span.h"
#include "platform/rich_clipboard_channel.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

struct ClipboardImage {
  qsizetype offset = 0;
  QByteArray bytes;
  QString mime;
  qint64 width = 0;
  qint64 height = 0;
  double widthFactor = 1.0;
  friend bool operator==(const ClipboardImage &, const ClipboardImage &) = default;
};

struct ClipboardAttachment {
  Attachment attachment;  // never an image
  QByteArray bytes;
};

struct RichClipboard {
  static constexpr int kMaxEntries = 20;
  static constexpr qint64 kMaxBytes = 25'165'824;
  static constexpr qsizetype kMaxTagDataChars = 33'554'432;
  // Above these sizes callers build and read on a worker.
  static constexpr qint64 kWorkerWriteBytes = 32'767;
  static constexpr qsizetype kWorkerReadChars = 65'535;

  QString body;
  QList<ClipboardImage> images;
  QList<ClipboardAttachment> attachments;
  QList<FormatSpan> formats;
  std::optional<bool> markdown;

  [[nodiscard]] QString toPlainText() const;
  [[nodiscard]] QString toPrivateJson() const;
  [[nodiscard]] QString toHtml() const;
  [[nodiscard]] QString htmlMarker(const QList<ClipboardImage> &sortedImages) const;
  [[nodiscard]] RichClipboardMap toPlatformMap() const;
  [[nodiscard]] qint64 payloadSize() const;

  [[nodiscard]] static std::optional<RichClipboard> fromPrivateJson(QStringView text);
  [[nodiscard]] static std::optional<RichClipboard> fromHtmlMarker(const std::optional<QString> &html);
};

[[nodiscard]] bool isClipboardImageType(QStringView mime);
[[nodiscard]] QString clipboardImageTag(qsizetype index, const ClipboardImage &image);

}  // namespace tuvo
