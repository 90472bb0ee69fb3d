#pragma once

// "manifest.json", the one file every notes archive carries at its root: each note's
// markdown path, times, body hash, exact spans and attachments. The import trusts it over
// the markdown wherever the markdown is unchanged.
#include "core/json/json_value.h"
#include "core/time/instant.h"
#include "formats/archive/archive_enums.h"
#include "model/format_span.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

inline constexpr qint64 kManifestSchema = 3;
inline constexpr qint64 kManifestSchemaWithFiles = 4;

struct ManifestAttachment {
  QString hash;
  QString path;
  QString mime;
  QString kind = QStringLiteral("image");  // image, voice, video, file, or one we do not know
  std::optional<qint64> width;
  std::optional<qint64> height;
  std::optional<double> widthFactor;
  std::optional<qint64> durationMs;
  std::optional<json::Object> transcript;
  std::optional<json::Object> summary;
  std::optional<QString> name;
  std::optional<qint64> bytes;

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<ManifestAttachment> fromJson(const json::Value &value);
};

struct ManifestNote {
  QString id;
  QString path;
  Instant updatedAt;
  qint64 createdAt = 0;  // ms since the epoch
  std::optional<Instant> archivedAt;
  std::optional<Instant> hiddenAt;
  QString bodyHash;
  QList<FormatSpan> formats;
  QList<ManifestAttachment> images;  // every kind, despite the key's name
  // The note's drawing as Drawing::toJson writes it; markdown cannot hold one.
  std::optional<json::Object> drawing;
  // Its filing: the id of a folder and of tags the manifest lists.
  std::optional<QString> folder;
  QStringList tags;

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<ManifestNote> fromJson(const json::Value &value);
};

// A folder of the person's tree; parents come before their children.
struct ManifestFolder {
  QString id;
  QString name;
  std::optional<QString> parent;

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<ManifestFolder> fromJson(const json::Value &value);
};

struct ManifestTag {
  QString id;
  QString name;
  QString colour;  // a colour name or "none"

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<ManifestTag> fromJson(const json::Value &value);
};

struct ExportManifest {
  qint64 schema = kManifestSchema;
  QString appVersion;
  Instant exportedAt;
  QList<ManifestNote> notes;
  // None for an archive written before folders and tags went with the notes.
  std::optional<QList<ManifestFolder>> folders;
  std::optional<QList<ManifestTag>> tags;

  [[nodiscard]] json::Object toJson() const;
};

struct ManifestReadResult {
  std::optional<ExportManifest> manifest;
  std::optional<ManifestFault> fault;
  std::optional<qint64> schema;  // with futureSchema
  int skipped = 0;               // note entries that could not be read
};

// The JSON indented by two spaces, as UTF-8.
[[nodiscard]] QByteArray encodeManifest(const ExportManifest &manifest);
// "sha256:" and the lower-case hex SHA-256 of the text's UTF-8; the writer and the import
// use this one function.
[[nodiscard]] QString hashNoteBody(const QString &text);
// `now` stands in for a missing or unreadable "exportedAt".
[[nodiscard]] ManifestReadResult parseManifest(QStringView text, Instant now);

// 1 to 240 characters, no NUL, not rooted ("/", "\", a drive letter), and no empty, "."
// or ".." segment between "/" and "\".
[[nodiscard]] bool isSafeArchivePath(QStringView path);

// ISO-8601 in UTC with milliseconds, ending in "Z".
[[nodiscard]] QString isoUtcText(Instant at);
// None unless the text is an ISO-8601 date the note record can hold.
[[nodiscard]] std::optional<Instant> instantFromIso(QStringView text);

}  // namespace tuvo
