#pragma once

#include "model/records/stamped_value.h"

#include <QString>

#include <optional>

namespace tuvo {

// Control characters and line/paragraph separators become spaces, then the text is trimmed.
[[nodiscard]] QString cleanName(QStringView name);

// One folder; every field that can change is a register, so edits on two devices merge
// field by field. A deleted folder keeps its record and can come back.
struct Folder {
  static constexpr qsizetype kMaxNameCodePoints = 64;

  QString id;
  StampedValue<QString> name;
  StampedValue<std::optional<QString>> parent;  // none: top level
  StampedValue<bool> deleted;
  qint64 createdAt = 0;
  json::Object unknown;

  [[nodiscard]] json::Object toJson() const;
  // Only a record whose "id" is `key`; the name is cleaned and cut to 64 code points.
  [[nodiscard]] static std::optional<Folder> fromJson(const json::Value &value, const QString &key);
  [[nodiscard]] static Folder merge(const Folder &first, const Folder &second);
};

// The filing of one note into a folder; taking the note out of folders deletes the entry.
struct NoteFolderEntry {
  QString noteId;
  StampedValue<QString> folder;
  json::Object unknown;

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<NoteFolderEntry> fromJson(const json::Value &value);
  [[nodiscard]] static NoteFolderEntry merge(const NoteFolderEntry &first, const NoteFolderEntry &second);
};

}  // namespace tuvo
