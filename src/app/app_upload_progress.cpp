/*
 * Keeps one observable value per hash and connects it to the matching progress of the current
 * transfer. Both progressOf() and follow() compare that transfer with the one last wired and
 * rewire the entries when it differs, so a pointer handed out earlier keeps working across
 * sign-ins.
 */
#include "app/app_upload_progress.h"

#include "sync/engine/attachment_transfer.h"

namespace tuvo {

AppUploadProgress::AppUploadProgress(std::function<RootAttachmentTransfer *()> current, QObject *parent)
    : QObject(parent), m_current(std::move(current)) {}

AppUploadProgress::~AppUploadProgress() {
  for (auto &[hash, entry] : m_entries) {
    disconnect(entry.changed);
    disconnect(entry.gone);
  }
}

AppUploadProgress::Value *AppUploadProgress::progressOf(const QString &hash) {
  follow();
  auto [at, added] = m_entries.try_emplace(hash);
  if (added) wire(at->second, hash);
  return at->second.value.get();
}

void AppUploadProgress::follow() {
  RootAttachmentTransfer *now = m_current ? m_current() : nullptr;
  if (now == m_transfer) return;
  m_transfer = now;
  for (auto &[hash, entry] : m_entries) wire(entry, hash);
}

void AppUploadProgress::wire(Entry &entry, const QString &hash) {
  // The old connections go first, so a value never listens to two transfers at once.
  disconnect(entry.changed);
  disconnect(entry.gone);
  Value *value = entry.value.get();
  sync::TransferProgress *progress = m_transfer ? m_transfer->uploadProgress(hash) : nullptr;
  if (!progress) {
    value->set(std::nullopt);
    return;
  }
  entry.changed = connect(progress, &Observable::changed, this, [value, progress] { value->set(progress->value()); });
  // A session that ends takes its transfer with it: nothing is read from it after that.
  entry.gone = connect(progress, &QObject::destroyed, this, [this] { transferGone(); });
  value->set(progress->value());
}

void AppUploadProgress::transferGone() {
  // Forgetting the pointer also lets follow() notice a new transfer that happens to be created at
  // the same address.
  m_transfer = nullptr;
  for (auto &[hash, entry] : m_entries) {
    disconnect(entry.changed);
    disconnect(entry.gone);
    entry.value->set(std::nullopt);
  }
}

}  // namespace tuvo
