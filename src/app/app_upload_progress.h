#pragma once

// The upload shares the tiles' badges show, one value per hash for the life of the window.
// Each value follows the transfer of whoever is signed in at the moment: it is wired again
// when someone signs in or out, and reads none while nobody is.
#include "app/root_ports.h"
#include "voice/voice_player.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tuvo {

class AppUploadProgress final : public QObject {
  Q_OBJECT

public:
  using Value = ObservableValue<std::optional<double>>;
  // `current` gives the transfer of the signed-in account, null while nobody is signed in.
  explicit AppUploadProgress(std::function<RootAttachmentTransfer *()> current, QObject *parent = nullptr);
  ~AppUploadProgress() override;

  // The value for a hash; it lives as long as this object.
  [[nodiscard]] Value *progressOf(const QString &hash);
  // Wires every value to the transfer now current, when that changed.
  void follow();

private:
  struct Entry {
    std::unique_ptr<Value> value = std::make_unique<Value>();
    QMetaObject::Connection changed;
    QMetaObject::Connection gone;
  };
  void wire(Entry &entry, const QString &hash);
  void transferGone();

  std::function<RootAttachmentTransfer *()> m_current;
  RootAttachmentTransfer *m_transfer = nullptr;
  std::map<QString, Entry> m_entries;
};

}  // namespace tuvo
