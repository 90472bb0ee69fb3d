#pragma once

#include "attachments/voice_records.h"
#include "core/json/json_value.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <variant>

namespace tuvo {

struct ImageAttachment {
  qint64 width = 4;
  qint64 height = 3;
  std::optional<QString> thumbHash;
  std::optional<QString> thumbId;
  double widthFactor = 1.0;
  std::optional<QString> src;              // a linked image has no bytes of its own
  bool preparing = false;                  // not stored
  std::optional<QByteArray> pendingBytes;  // not stored
};

struct VideoAttachment {
  qint64 width = 1;
  qint64 height = 1;
  qint64 durationMs = 1;
  double widthFactor = 1.0;
};

struct FileAttachment {
  QString name;
};

struct VoiceAttachment {
  qint64 durationMs = 1;
  std::optional<QByteArray> peaks;  // exactly 100 bytes
  std::optional<Transcript> transcript;
  std::optional<VoiceSummary> summary;
  QList<WrittenPost> takes;  // at most 6, oldest first
};

// A kind this version does not know, kept whole so that it is written back unchanged.
struct UnknownAttachment {
  json::Object raw;
  [[nodiscard]] QString kindName() const;
};

enum class AttachmentKind { image, video, file, voice, unknown };

// One attachment of a note, sitting at one U+FFFC of the body. Immutable: the with*
// copies change only what a copy may change (hash, key, mime, bytes and sizes never).
class Attachment {
public:
  using Details = std::variant<ImageAttachment, VideoAttachment, FileAttachment, VoiceAttachment, UnknownAttachment>;

  Attachment(qsizetype offset, QString hash, QByteArray key, QString mime, qint64 bytes,
             std::optional<QString> attachmentId, Details details);

  [[nodiscard]] static std::optional<Attachment> fromJson(const json::Value &value);
  [[nodiscard]] json::Object toJson() const;

  [[nodiscard]] qsizetype offset() const { return m_offset; }
  [[nodiscard]] const QString &hash() const { return m_hash; }
  [[nodiscard]] const QByteArray &key() const { return m_key; }
  [[nodiscard]] const QString &mime() const { return m_mime; }
  [[nodiscard]] qint64 bytes() const { return m_bytes; }
  [[nodiscard]] const std::optional<QString> &attachmentId() const { return m_attachmentId; }
  [[nodiscard]] AttachmentKind kind() const { return static_cast<AttachmentKind>(m_details.index()); }
  [[nodiscard]] const Details &details() const { return m_details; }
  [[nodiscard]] const ImageAttachment *image() const { return std::get_if<ImageAttachment>(&m_details); }
  [[nodiscard]] const VideoAttachment *video() const { return std::get_if<VideoAttachment>(&m_details); }
  [[nodiscard]] const FileAttachment *file() const { return std::get_if<FileAttachment>(&m_details); }
  [[nodiscard]] const VoiceAttachment *voice() const { return std::get_if<VoiceAttachment>(&m_details); }
  [[nodiscard]] const UnknownAttachment *unknown() const { return std::get_if<UnknownAttachment>(&m_details); }

  [[nodiscard]] Attachment withOffset(qsizetype offset) const;
  [[nodiscard]] Attachment withAttachmentId(std::optional<QString> id) const;
  // Image only (others are returned unchanged).
  [[nodiscard]] Attachment withThumbId(std::optional<QString> id) const;
  // Only the ids an upload gave (the blob's, an image's thumbnail's): whatever else changed on
  // the stored copy while it went up stays.
  [[nodiscard]] Attachment withUploadedIds(const Attachment &uploaded) const;
  [[nodiscard]] Attachment withPreparing(bool preparing, std::optional<QByteArray> pendingBytes) const;
  // Image and video, through the width-factor rule.
  [[nodiscard]] Attachment withWidthFactor(double factor) const;
  // Voice only.
  [[nodiscard]] Attachment withTranscript(std::optional<Transcript> transcript) const;
  [[nodiscard]] Attachment withSummary(std::optional<VoiceSummary> summary) const;
  [[nodiscard]] Attachment withTakes(QList<WrittenPost> takes) const;

  // Voice: the first 12 characters of the hash.
  [[nodiscard]] QString voiceId() const { return m_hash.left(12); }
  [[nodiscard]] bool isUploaded() const;
  // What outside assistants are told about the attachment.
  [[nodiscard]] json::Object toolDescription() const;

  // The key and pending bytes take no part.
  friend bool operator==(const Attachment &a, const Attachment &b);

private:
  qsizetype m_offset;
  QString m_hash;
  QByteArray m_key;
  QString m_mime;
  qint64 m_bytes;
  std::optional<QString> m_attachmentId;
  Details m_details;
};

[[nodiscard]] size_t qHash(const Attachment &a, size_t seed = 0) noexcept;

// NaN or not above 0 gives 1.0; otherwise clamped into [0.25, 1.0].
// The blobs the attachments keep on disk: each one's bytes and an image's thumbnail.
void addBlobHashes(QSet<QString> &hashes, const QList<Attachment> &attachments);

[[nodiscard]] double widthFactorRule(double factor);
[[nodiscard]] QString sha256Hex(const QByteArray &bytes);
[[nodiscard]] QByteArray randomBytes32();
// ".ext" lower-cased for a plain extension of at most 16 letters and digits, else empty.
[[nodiscard]] QString fileNameExtension(QStringView name);
// A safe shown name from whatever name or path a file arrives with; never empty.
[[nodiscard]] QString sanitizeFileName(QStringView name);

}  // namespace tuvo
