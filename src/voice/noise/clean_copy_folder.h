#pragma once

#include <QFuture>
#include <QSet>
#include <QString>

namespace tuvo {

// "voice-clean" under the application-support folder: the clean copies ("<hash>.m4a") and
// the pieces folders of unfinished cleanings ("<hash>.pieces").
class CleanCopyFolder {
public:
  static constexpr qint64 kYoungSeconds = 600;

  explicit CleanCopyFolder(const QString &supportFolder);

  [[nodiscard]] const QString &path() const { return m_path; }
  // Both throw std::invalid_argument ("hash") for a text that is not an attachment hash.
  [[nodiscard]] QString cleanCopyOf(const QString &hash) const;
  [[nodiscard]] QString piecesFolderOf(const QString &hash) const;

  // Deletes what no note keeps and what is older than ten minutes; answers the bytes freed.
  // Runs on a worker.
  [[nodiscard]] QFuture<qint64> sweep(const QSet<QString> &keep) const;
  [[nodiscard]] static qint64 sweepNow(const QString &folder, const QSet<QString> &keep);

private:
  QString m_path;
};

}  // namespace tuvo
