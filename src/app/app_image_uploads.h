#pragma once

// Pictures in notes go up through the signed-in account's attachment transfer as soon as
// they are ready, so that their badges show the real progress; the ids the service gives are
// written back into the note. Nothing runs while nobody is signed in.
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace tuvo {

class NoteStore;

namespace sync {
class AttachmentTransfer;
}  // namespace sync

class AppImageUploads final : public QObject {
  Q_OBJECT

public:
  // `current` gives the transfer of whoever is signed in, null while nobody is.
  AppImageUploads(NoteStore &notes, std::function<sync::AttachmentTransfer *()> current, QObject *parent = nullptr);
  ~AppImageUploads() override;

  // Looks for pictures still to upload once the current event is handled; several calls in a
  // row look once.
  void schedule();
  // Someone signed in: pictures whose upload failed before are tried again.
  void retryFailed();
  [[nodiscard]] int running() const { return int(m_running.size()); }

private:
  void scan();
  void finished(const QString &hash, bool uploaded);

  NoteStore &m_notes;
  std::function<sync::AttachmentTransfer *()> m_current;
  QSet<QString> m_running;  // hashes
  // Not tried again on every edit: a failing service would be asked without end.
  QSet<QString> m_failed;
  bool m_scheduled = false;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tuvo
